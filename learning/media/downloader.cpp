/*
 * Fetches the sounds and pictures of records through the shared VokDownloadQueue and reports how
 * each ended with downLoadFininshed or downLoadError. Running transfers are kept in downloading
 * under their URL, by which the queue's reports find their record again. Pictures beyond
 * maxRunning wait in waiting, and each finished, failed or refused one lets the next start; sounds
 * do not wait. URLs reported missing are remembered in m_missing and not asked for again until the
 * server domain changes.
 */
#include "downloader.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "apppref.h"
#include "vokclock.h"
#include "vokdatautils.h"
#include "vokdownloadqueue.h"
#include "vokkrecords.h"
#include "voknetworkwarmup.h"
#include "voksoundfolders.h"

namespace {
// A running sound transfer that has not reported for this long is asked for
// again: its report may have been lost.
constexpr qint64 StaleSecs = 10;

// True when base + relative, cleaned, still lies inside base: names taken
// from content never reach a file outside the media folders.
bool staysBelow(const QString& base, const QString& relative)
{
    if (relative.isEmpty() || relative.contains(QChar(0)) || relative.contains('\\'))
        return false;
    const QString root = QDir::cleanPath(base);
    const QString path = QDir::cleanPath(base + "/" + relative);
    // The slash matters: for the base "/data/cache" a plain prefix test would also accept
    // "/data/cache2/x". A relative name "../x" cleans to "/data/x" and is refused.
    return path.startsWith(root + "/");
}

// The memory of missing files leaves the server out: balanced voice and
// picture servers are mirrors, and a new sync server clears the memory.
QString missingKey(const QString& url)
{
    const QUrl parsed(url);
    if (parsed.isRelative())
        return url;
    // A full URL with the path "/v/1.mp3" and no query gives "/v/1.mp3?" whichever server it
    // names. A URL without a scheme has no server to leave out and is its own key.
    return parsed.path(QUrl::FullyEncoded) + QLatin1Char('?') + parsed.query(QUrl::FullyEncoded);
}

QString pictureFile(const QString& date, const QString& krecordId, int index)
{
    return QStringLiteral("%1/%2_%3.jpg").arg(date, krecordId).arg(index);
}
} // namespace

Downloader::Downloader()
{
    // A page that fetches sounds and pictures is open: the network's first
    // set-up is done now, away from the GUI thread, not at the first fetch.
    VokNetworkWarmUp::start();
    // The queue is shared, so its signals also tell of transfers started elsewhere; the slots drop
    // any URL that is not in downloading.
    VokDownloadQueue* queue = VokDownloadQueue::instance();
    connect(queue, &VokDownloadQueue::downloadFileSucceed, this, &Downloader::downLoadSucess);
    connect(queue, &VokDownloadQueue::downloadFileFailed, this, &Downloader::downLoadFailed);
    connect(queue, &VokDownloadQueue::downloadFileMissing, this, &Downloader::onFileMissing);
    connect(AppPref::instance(), &AppPref::serverDomainChanged, this, &Downloader::forgetMissing);
    // Connected before anyone else can be: a file reported arrived is looked
    // for anew by every receiver, wherever it came from.
    connect(this, &Downloader::downLoadFininshed, this, [](const QString&, int, bool ok) {
        if (ok)
            VokSoundFolders::changed();
    });
}

QString Downloader::speechServer()
{
    AppPref* pref = AppPref::instance();
    // The value from the settings file is the fallback for the user's own. An empty result means
    // that no speech service is configured.
    return pref->value(QStringLiteral("tts_url"), pref->settingsFileValue(QStringLiteral("tts_url"))).toString().trimmed();
}

QString Downloader::ttsUrl(const VokKrecord& krecord, bool tts)
{
    VokKrecords* krecords = VokKrecords::instance();
    // A recorded sound's source also serves as its path below the cache folder, as requestSound
    // uses it.
    if (!tts)
        return krecords->soundSource(krecord, false);
    const QString server = speechServer();
    // The empty URL makes requestSound report a failure instead of starting a transfer.
    if (server.isEmpty() || krecords->voiceName(krecord).isEmpty())
        return QString();
    // The request's query ("ie", "tl", "q") as the store builds it, sent to
    // the configured service.
    QUrl url(server);
    url.setQuery(QUrl(krecords->soundSource(krecord, true)).query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QVector<int> Downloader::pictureNumbers(const QString& notes1)
{
    QVector<int> numbers;
    for (const QString& item : notes1.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        // Takes the number before the first bracket: "3(a), 7,x" gives 3 and 7, and "x" is
        // skipped. Duplicates and negative numbers are kept; a negative one is refused later, when
        // its picture is asked for.
        const int n = item.section('(', 0, 0).trimmed().toInt(&ok, 10);
        if (ok)
            numbers.append(n);
    }
    return numbers;
}

qint64 Downloader::now()
{
    return VokClock::instance()->msecsSinceEpoch() / 1000;
}

bool Downloader::isStale(const QString& url) const
{
    const auto it = downloading.constFind(url);
    // Started at 100, a transfer is stale at 111 but not yet at 110. The absolute difference also
    // frees a transfer whose start lies ahead because the clock was set back.
    return it != downloading.constEnd() && qAbs(now() - it->startedAt) > StaleSecs;
}

void Downloader::startTransfer(const QString& url, const QString& target, const QString& krecordId, int index)
{
    DownloadTask task;
    task.second = krecordId;
    task.index = index;
    task.startedAt = now();
    // Entered before the queue is asked, so that even a report made during the call finds its
    // task.
    downloading.insert(url, task);
    VokDownloadQueue::instance()->downloadFile(url, target);
}

void Downloader::downLoadAudioFileForKrecord(const VokKrecord& krecord, bool tts)
{
    requestSound(krecord, tts, true);
}

void Downloader::downLoadMissingVoice(const VokKrecord& krecord)
{
    // Skips the search through the pack folders and goes to the server even if one of them holds
    // the file.
    requestSound(krecord, false, false);
}

void Downloader::requestSound(const VokKrecord& krecord, bool tts, bool lookLocally)
{
    AppPref* pref = AppPref::instance();
    const QString url = ttsUrl(krecord, tts);
    // Synthesized speech is stored under the name of the recorded sound, so a later search by that
    // name finds it.
    const QString target = tts ? VokKrecords::instance()->soundSource(krecord, false) : url;
    const QString cache = pref->cachePath();
    if (url.isEmpty() || !staysBelow(cache, target)) {
        // The index -1 marks a sound in the reports; pictures carry their own number.
        emit downLoadFininshed(krecord._id, -1, false);
        return;
    }
    QString fullUrl = url;
    if (!tts && pref->isLoadBalanceEnabled())
        fullUrl = pref->voiceServer(url) + url;
    // Has to come before the test below, which would otherwise take a lost transfer for a running
    // one. A second request for a running transfer is dropped, since the report of the first
    // answers both.
    if (isStale(fullUrl))
        downloading.remove(fullUrl);
    if (downloading.contains(fullUrl))
        return;
    if (!tts && lookLocally && !VokSoundFolders::instance()->findExistingFile(pref->packsDirs(), url).isEmpty()) {
        emit downLoadFininshed(krecord._id, -1, true);
        return;
    }
    // Tested after the local search, so a recorded sound that has since arrived in a pack is found
    // although the server lacked it.
    if (m_missing.contains(missingKey(fullUrl))) {
        // Reported as the transfer would have been, without asking again.
        if (tts)
            emit downLoadFininshed(krecord._id, -1, false);
        else
            emit downLoadError(krecord._id);
        return;
    }
    startTransfer(fullUrl, cache + target, krecord._id, -1);
}

void Downloader::downLoadImageFilesForKrecord(const VokKrecord& krecord)
{
    if (krecord.qtype != 1)
        return;
    const bool safe = vokutils::isObjectId(krecord.bkid) && vokutils::isObjectId(krecord._id);
    const QString date = vokutils::objectIdDate(krecord._id);
    const QStringList dirs = AppPref::instance()->bookDirs();
    for (int n : pictureNumbers(krecord.notes1)) {
        const QString relative = QStringLiteral("/%1%2/krs/").arg(krecord.bkid, QString()) + pictureFile(date, krecord._id, n);
        // Records with malformed ids skip the local search and are passed on, so that the refusal
        // is reported in one place.
        if (!safe || AppPref::findExistingFile(dirs, relative).isEmpty())
            downLoadImageFileForKrecord(krecord.bkid, krecord._id, n);
    }
}

void Downloader::downLoadImageFileForKrecord(const QString& bookId, const QString& krecordId, int index)
{
    // A waiting picture is not checked yet; that happens when its turn comes.
    if (downloading.size() >= maxRunning) {
        queuePicture(bookId, krecordId, index);
        return;
    }
    if (!vokutils::isObjectId(bookId) || !vokutils::isObjectId(krecordId) || index < 0) {
        qWarning() << "Downloader::downLoadImageFileForKrecord, refused:" << bookId << krecordId << index;
        emit downLoadError(krecordId);
        // This picture leads to no queue report that would start the next one, so each early end
        // has to do it or the waiting ones would stall. The chain ends once waiting is empty.
        downLoadNextFile();
        return;
    }
    AppPref* pref = AppPref::instance();
    const QString date = vokutils::objectIdDate(krecordId);
    QString url = "/books/krs/" + pictureFile(date, krecordId, index);
    if (pref->isLoadBalanceEnabled())
        url = pref->randomImageServer() + url;
    const QString target = pref->booksPath() + QStringLiteral("/%1/krs/").arg(bookId) + pictureFile(date, krecordId, index);
    if (QFileInfo::exists(target)) {
        emit downLoadFininshed(krecordId, index, true);
        downLoadNextFile();
        return;
    }
    // The key leaves the server out, so the random choice above does not hide a picture already
    // known to be missing.
    if (m_missing.contains(missingKey(url))) {
        emit downLoadError(krecordId);
        downLoadNextFile();
        return;
    }
    startTransfer(url, target, krecordId, index);
}

void Downloader::queuePicture(const QString& bookId, const QString& krecordId, int index)
{
    DownloadTask task;
    task.first = bookId;
    task.second = krecordId;
    task.index = index;
    for (int i = 0; i < waiting.size(); ++i) {
        // With A, B, C waiting, asking for C again gives C, A, B, and a new D goes to the end.
        if (waiting.at(i).second == krecordId && waiting.at(i).index == index) {
            // The picture asked for again is the one the user looks at now.
            waiting.remove(i);
            waiting.prepend(task);
            return;
        }
    }
    waiting.append(task);
}

void Downloader::clearWaiting()
{
    // Running transfers are not stopped and still report.
    waiting.clear();
}

void Downloader::downLoadNextFile()
{
    if (waiting.isEmpty())
        return;
    // Taken out before the call, which appends the picture again if the limit is reached.
    const DownloadTask task = waiting.takeFirst();
    downLoadImageFileForKrecord(task.first, task.second, task.index);
}

void Downloader::forgetMissing()
{
    m_missing.clear();
}

void Downloader::onFileMissing(const QString& url)
{
    // Counts only while the transfer is still entered, so this report has to come before the
    // failure report that removes it.
    if (downloading.contains(url))
        m_missing.insert(missingKey(url));
}

void Downloader::downLoadSucess(const QString& url)
{
    const auto it = downloading.find(url);
    if (it == downloading.end())
        return;
    // The task is copied and its entry removed before the signal, because a receiver may ask for
    // the same file at once and change the table.
    const DownloadTask task = it.value();
    downloading.erase(it);
    emit downLoadFininshed(task.second, task.index, true);
    // The next picture starts from the event loop, after the queue has finished delivering this
    // signal.
    QTimer::singleShot(0, this, &Downloader::downLoadNextFile);
}

void Downloader::downLoadFailed(const QString& url)
{
    const auto it = downloading.find(url);
    if (it == downloading.end())
        return;
    const DownloadTask task = it.value();
    downloading.erase(it);
    const QString speech = speechServer();
    // Failed speech is reported as finished without success, other files as an error, matching
    // what requestSound does for files known to be missing. Without the empty test every URL would
    // count as speech, since any text starts with an empty one.
    if (!speech.isEmpty() && url.startsWith(speech))
        emit downLoadFininshed(task.second, task.index, false);
    else
        emit downLoadError(task.second);
    QTimer::singleShot(0, this, &Downloader::downLoadNextFile);
}
