#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include "downloadtask.h"
#include "vokkrecord.h"
#include "voksingleton.h"

// Fetches the media files of krecords on demand: a krecord's sound (its
// voice file from a voice server, or speech from the web text-to-speech
// service) and the pictures of a picture krecord. Looks on disk first, runs
// at most one picture transfer at a time with a waiting list behind it, drops
// duplicate sound requests and reports every outcome by krecord id and
// picture number, so that any number of views can share its signals.
// Transfers go through the account controller's download queue. A file the
// server answered "not found" for is not asked for again in the same run.
class Downloader : public QObject, public VokSingleton<Downloader>
{
    Q_OBJECT
    friend class VokSingleton<Downloader>;
public:
    // The web text-to-speech address (setting "tts_url", else the same key of
    // the distribution file); empty means no text-to-speech.
    static QString speechServer();
    // tts: the speech request of the krecord's text; otherwise the relative
    // path of its voice file. Empty when the krecord has no such sound.
    static QString ttsUrl(const VokKrecord& krecord, bool tts);
    // The picture numbers of a picture krecord's notes1 list, in order.
    static QVector<int> pictureNumbers(const QString& notes1);

    int runningCount() const { return downloading.size(); }
    QVector<DownloadTask> waitingTasks() const { return waiting; }

signals:
    void downLoadFininshed(const QString& krecordId, int index, bool ok);
    void downLoadError(const QString& krecordId);

public slots:
    void downLoadAudioFileForKrecord(const VokKrecord& krecord, bool tts);
    // The recorded voice of a krecord that the caller has just looked for
    // in the pack folders and not found (Speaker::canPlay()): asked for as
    // downLoadAudioFileForKrecord(krecord, false) does, without looking
    // for the file again.
    void downLoadMissingVoice(const VokKrecord& krecord);
    void downLoadImageFilesForKrecord(const VokKrecord& krecord);
    void downLoadImageFileForKrecord(const QString& bookId, const QString& krecordId, int index);
    void clearWaiting();
    void downLoadSucess(const QString& url);
    void downLoadFailed(const QString& url);
    void downLoadNextFile();
    // Asks the server again for files it did not have (an explicit retry;
    // a new server does this by itself).
    void forgetMissing();
    void onFileMissing(const QString& url);

private:
    Downloader();
    static qint64 now();
    bool isStale(const QString& url) const;
    void requestSound(const VokKrecord& krecord, bool tts, bool lookLocally);
    void startTransfer(const QString& url, const QString& target, const QString& krecordId, int index);
    void queuePicture(const QString& bookId, const QString& krecordId, int index);

    // Transfers asked of the queue and not yet reported, by full URL.
    QMap<QString, DownloadTask> downloading;
    // Pictures waiting for the running transfer; served from the front.
    QVector<DownloadTask> waiting;
    int maxRunning = 1;
    // A file the server does not have is asked for once per run: the next
    // request for it fails at once, so its callers fall through to their
    // next source.
    QSet<QString> m_missing;
};
