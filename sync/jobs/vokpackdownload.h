#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QString>

#include "vokdatasync.h"

// Brings one pack's book data (id n) or voice data (id -n) up to date behind
// its md5: asks "pack_<n>.md5" (or "pack_<n>_voices.md5"), and when that
// differs from the stored md5, or the data is not on disk, downloads the zip
// and installs it. Either zip resumes where an interrupted transfer stopped,
// where the server allows ranges. A zip is installed only when it arrived
// whole and its MD5 equals the md5 reply; whatever came of it, the file
// goes then, so a zip resumed onto another version is fetched whole on the
// next try. The md5 is stored only after a successful install.
//
// Two of these run inside the pack job, which gives each its index: the
// value of its syncStarted, syncFinished and syncFailed signals. Steps run
// on the sync thread, requests and cancels on the GUI thread: the pack, the
// step and the flags are kept under a lock.
class VokPackDownload : public VokDataSync
{
    Q_OBJECT
public:
    static constexpr int SyncType = 5;

    explicit VokPackDownload(int index, QObject* parent = nullptr);

    // Takes the pack unless one is held already (then it keeps that one);
    // false for id 0.
    bool start(int packId);
    int packId() const;
    // Whether the download holds this signed pack id and goes on with it
    // (not cancelled by the user).
    bool holds(int packId) const;
    int index() const { return m_index; }
    int progress() const;
    // The bytes of the zip so far while its length is not known (the
    // server did not say it); -1 otherwise.
    qint64 receivedBytes() const;
    // The shortest time between two reports of the bytes so far.
    static constexpr int ReceivedReportMs = 250;
    // False while idle; otherwise stops the transfer, installs nothing, and
    // the next step reports the cancel.
    bool cancelDownload();
    // Lets go of the pack without a signal (the pack job gave up on it).
    void release();

    void reset() override;
    void nextStep() override;
    // An HTTP failure: syncFailed(index) with the pack still held, for the
    // pack job to try again. A partial zip the server refuses to resume
    // (416) is dropped first, so that the next try fetches the zip whole.
    void fail(int code) override;

    // The md5 file and the zip of a signed pack id.
    static QString md5Name(int packId);
    static QString zipName(int packId);
    // The most bytes the catalogue gives either part of the pack (0: none).
    static qint64 catalogueBytes(int packId);

signals:
    void packDownloadSyncStarted(int id);
    void packDownloadSyncFinished(int id);
    void packDownloadSyncFailed(int id);
    void packDownloadSyncCanceled(int id);
    void packDonwloadProgress(int id, int percent);
    // In place of a percent, for a zip whose length is not known.
    void packDownloadReceived(int id, qint64 bytes);
    void getUrlFromBreakPoint(const QString& url, const QString& fileName, bool resume);

public slots:
    void onGetDataSucceed(int status, VokSession* session) override;
    void onGetUrlFromBreakPoint(const QString& url, const QString& fileName, bool resume);
    void onProgress(int percent);
    void onReceived(qint64 bytes);

private:
    enum Step { Start = 0, Md5Asked = 1, PackZipAsked = 2, VoiceZipAsked = 5 };
    // The HTTP status of a range that starts beyond the end of the file.
    static constexpr int RangeNotSatisfiable = 416;

    void askMd5(int packId);
    void readMd5(int packId);
    void readZip(int packId);
    bool isInstalled(int packId) const;
    void finish(int packId);
    void failPack(int packId);
    void reportCancel();
    void setStep(int step);
    // Whether a reply arrived for the request of this step; consumed.
    bool takeReply();
    int replyStatus() const;
    int step() const;

    const int m_index;
    mutable QMutex m_mutex;
    int m_step = Start;
    int m_packId = 0;
    bool m_cancelledByUser = false;
    int m_progress = 0;
    qint64 m_received = -1;
    QElapsedTimer m_receivedReported;
    bool m_replyReady = false;
    int m_replyStatus = 0;
};
