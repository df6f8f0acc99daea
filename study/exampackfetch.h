#pragma once

#include "exampackagent.h"

// The exam option page's own pack download, for a program without a pack
// download agent: it fetches "books/packs/pack_<iid>.md5" and
// "books/packs/pack_<iid>.zip" from the sync server through the account
// controller's file download, checks the zip against the md5, and puts the
// zip's "pack_<iid>.rdb" into the packs folder under a temporary name that
// is renamed over the target, so a failed install leaves no half pack. The
// file download reports no progress: the agent reports 0 at the start and
// 100 at the end. Voice data is not fetched.
class ExamPackFetch : public ExamPackAgent
{
    Q_OBJECT
public:
    explicit ExamPackFetch(QObject* parent = nullptr);

    void setPack(int packId) override;
    bool startDownload(bool voice) override;
    bool cancelDownload(bool voice) override;
    QString packName(int packId) const override;

    bool isRunning() const { return m_running != 0; }

    // Checks the zip against the md5 text and installs its pack database as
    // the pack's database file; false (and nothing changed) when the md5 is
    // not 32 lower-case hex digits, does not match, or the zip holds no
    // "pack_<iid>.rdb".
    static bool installPack(int packId, const QString& zipPath, const QByteArray& md5Text);

private slots:
    void onFileSucceed(const QString& url);
    void onFileFailed(const QString& url);

private:
    void end(bool ok);
    void removeFiles();

    int m_packId = 0;
    // The pack of the running download; 0 when none runs.
    int m_running = 0;
    bool m_cancelled = false;
    // Transfers of the run not answered yet.
    int m_pending = 0;
    bool m_md5Received = false;
    QString m_md5Url;
    QString m_zipUrl;
    QString m_md5File;
    QString m_zipFile;
};
