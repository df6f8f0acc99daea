/*
 * Speaks one krecord at a time through a single player. speakForMe() stores a request, speak()
 * turns it into a play list, and playCurrentItem() and speaked() step through that list until its
 * last item ends. With m_waitSpeakFinished off and the program online, a request without a local
 * sound stays in m_waiting while the Downloader works, and soundSourceArrived() starts speak()
 * again. m_currentId names the krecord being spoken, and m_playIndex is the position in
 * m_playList.
 */
#include "speaker.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "apppref.h"
#include "downloader.h"
#include "vokdatabase.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "voklearninghost.h"
#include "voksoundfolders.h"

namespace {
// Temporary slice files are recycled over this many names, so a file is
// overwritten only after that many further slices.
constexpr int SliceNames = 20;
int g_sliceCounter = 0;

// Pause between two spoken krecords.
constexpr int NextKrecordDelay = 400;

// Trace lines go to "vok.log" in the system's temporary folder, and only
// when someone created that file to ask for them.
void trace(const QString& text)
{
    // Opening for append would create a missing file, so exists() has to be asked first.
    QFile file(QDir::tempPath() + QStringLiteral("/vok.log"));
    if (!file.exists() || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(text.toLocal8Bit() + '\n');
}

QString voiceName(const VokKrecord& krecord)
{
    return VokKrecords::instance()->voiceName(krecord);
}
} // namespace

Speaker::Speaker()
{
    Downloader* downloader = Downloader::instance();
    connect(downloader, &Downloader::downLoadFininshed, this, &Speaker::soundSourceArrived);
    connect(downloader, &Downloader::downLoadError, this, &Speaker::tryUseGoogleTTS);
}

bool Speaker::isOffline() const
{
    return VokLearningHost::get().isOffline();
}

void Speaker::ensureMediaObject()
{
    if (m_player)
        return;
    // Without an installed factory m_player stays null and the next call tries again. The signals
    // are connected once, right after the player is made, so one end of a sound calls speaked()
    // once.
    m_player = VokSoundPlayer::create(this);
    if (!m_player)
        return;
    connect(m_player, &VokSoundPlayer::stateChanged, this, &Speaker::stateChanged);
    connect(m_player, &VokSoundPlayer::finished, this, &Speaker::speaked);
}

VokSoundPlayer* Speaker::player()
{
    ensureMediaObject();
    return m_player;
}

bool Speaker::isPlaying() const
{
    return m_player && m_player->state() == VokSoundPlayer::PlayingState;
}

QString Speaker::localVoiceFile(const VokKrecord& krecord)
{
    const QString path = VokKrecords::instance()->voicePath(voiceName(krecord), krecord);
    if (path.isEmpty())
        return QString();
    return VokSoundFolders::instance()->findExistingFile(AppPref::instance()->packsDirs(), path);
}

// pos and len are written only on success. A voice index that does not open, a failed query and an
// unknown name all return false and leave the caller's values as they were.
bool Speaker::kbaseVoice(const VokKrecord& krecord, int& pos, int& len)
{
    QSqlDatabase db;
    if (!VokDatabase::instance()->openVoiceDatabase(db, krecord.kbiid))
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT pos, len FROM voices where name = ?"));
    query.addBindValue(voiceName(krecord));
    if (!query.exec()) {
        qWarning() << "Speaker::kbaseVoice" << query.lastError().text() << "," << query.lastQuery();
        return false;
    }
    if (!query.next())
        return false;
    pos = query.value(0).toInt();
    len = query.value(1).toInt();
    return true;
}

bool Speaker::canPlay(const VokKrecord& krecord)
{
    if (!localVoiceFile(krecord).isEmpty())
        return true;
    QSqlDatabase db;
    if (!VokDatabase::instance()->openVoiceDatabase(db, krecord.kbiid))
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT pos FROM voices where name = ?"));
    query.addBindValue(voiceName(krecord));
    if (!query.exec()) {
        qWarning() << "Speaker::canPlay" << query.lastError().text() << "," << query.lastQuery();
        return false;
    }
    return query.next();
}

QFile* Speaker::kbaseVoiceFile(int kbiid)
{
    // A null entry is a remembered answer too: the folders are not searched again for that kbase.
    // A file that exists but does not open is not remembered, so the next call tries it anew.
    // Opened files stay open for later slices.
    const auto it = m_voiceFiles.constFind(kbiid);
    if (it != m_voiceFiles.constEnd())
        return it.value();
    const QString path = AppPref::findExistingFile(AppPref::instance()->packDirs(),
                                                   QStringLiteral("/packs/pack_kbase_%1_voices.dat").arg(kbiid));
    trace(QStringLiteral("kbase %1 voice file : ").arg(kbiid) + path);
    if (path.isEmpty()) {
        m_voiceFiles.insert(kbiid, nullptr);
        return nullptr;
    }
    auto* file = new QFile(path, this);
    if (!file->open(QIODevice::ReadOnly)) {
        trace(QStringLiteral("kbase voice file open failed."));
        delete file;
        return nullptr;
    }
    trace(QStringLiteral("kbase voice file open successfully."));
    m_voiceFiles.insert(kbiid, file);
    return file;
}

bool Speaker::playVoiceSlice(int kbiid, int pos, int len, VokSoundPlayer* player)
{
    QFile* file = kbaseVoiceFile(kbiid);
    if (!file) {
        trace(QStringLiteral("kbase voice file handle is null."));
        return false;
    }
    trace(QStringLiteral("pos : %1, len: %2").arg(pos).arg(len));
    // These checks come before the buffer is made. In a data file of 1000 bytes, pos 900 with len
    // 100 passes, while len 101 is more than the 100 bytes left and is refused.
    if (pos < 0 || !file->seek(pos)) {
        trace(QStringLiteral("QFile:seek error"));
        return false;
    }
    if (len <= 0 || !player)
        return false;
    // An index entry running past the data file is damaged; nothing that
    // large is allocated or read.
    if (len > file->size() - pos) {
        trace(QStringLiteral("QFile:read error"));
        return false;
    }
    QByteArray buffer(len, '\0');
    if (file->read(buffer.data(), len) != len) {
        trace(QStringLiteral("QFile:read error"));
        return false;
    }
    const QString name = QStringLiteral("/voice_%1.mp3").arg(g_sliceCounter);
    g_sliceCounter = (g_sliceCounter + 1) % SliceNames;
    const QString path = AppPref::instance()->tempDir() + name;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(buffer) != len || !out.commit()) {
        trace(QStringLiteral("write temp audio file failed"));
        return false;
    }
    player->setSource(path);
    return true;
}

void Speaker::speakForMe(const VokKrecord& krecord, int tag)
{
    // The newest request replaces one still waiting, so the list never holds more than one entry.
    m_waiting.clear();
    m_waiting.prepend(SpeakRequest{krecord, tag});
    if (!m_currentId.isEmpty() && m_player) {
        // The present sound plays to its end; its end starts this request.
        if (isPlaying())
            return;
        m_currentId.clear();
    }
    speak();
}

void Speaker::speak()
{
    if (m_waiting.isEmpty())
        return;
    const SpeakRequest request = m_waiting.first();
    if (buildPlayList(request.krecord)) {
        if (m_waitSpeakFinished)
            emit beginSpeak();
        m_currentId = request.krecord._id;
        m_playIndex = 0;
        // Removed before playing: playCurrentItem() calls speaked() directly when nothing can
        // start, and speaked() plans another speak() while the list is not empty, which would take
        // up this same krecord again.
        m_waiting.removeFirst();
        playCurrentItem();
        return;
    }
    // In this mode a krecord without a local sound is dropped and reported as not played, and no
    // download is asked for.
    if (m_waitSpeakFinished) {
        m_waiting.removeFirst();
        emit speakFinished(request.krecord._id, false);
        return;
    }
    const bool offline = isOffline();
    trace(QStringLiteral("offline: %1").arg(offline ? QStringLiteral("true") : QStringLiteral("false")));
    if (offline) {
        emit soundSourceError(request.krecord._id);
        return;
    }
    // The request must stay in the list: soundSourceArrived() and tryUseGoogleTTS() look it up
    // there by krecord id when the download is reported.
    Downloader::instance()->downLoadAudioFileForKrecord(request.krecord, false);
}

bool Speaker::buildPlayList(const VokKrecord& krecord)
{
    m_playList.clear();
    const QString local = localVoiceFile(krecord);
    if (!local.isEmpty()) {
        m_playList.append(QVariantMap{{QStringLiteral("filename"), local}});
        return true;
    }
    VokKbases* kbases = VokKbases::instance();
    QStringList words;
    int voiceKbiid = krecord.kbiid;
    // Kind 1 is spoken word by word from the answer, with the sounds of the related kbase: "cat,
    // dog; " splits into "cat", " dog" and " ", and trimming leaves cat and dog. Any other kind
    // speaks the question from its own kbase.
    if (kbases->kbaseKind(krecord.kbiid) == 1) {
        static const QRegularExpression separators(QStringLiteral("[,;]"));
        for (const QString& part : krecord.answer.split(separators, Qt::SkipEmptyParts)) {
            const QString word = part.trimmed();
            if (!word.isEmpty())
                words << word;
        }
        voiceKbiid = kbases->kbase(krecord.kbiid).rel_kbiid;
    } else {
        words << krecord.question;
    }
    if (!kbaseVoiceFile(voiceKbiid))
        return false;
    // Offline, words without a sound are skipped. With two words found out of three, the list
    // holds two items offline, while online the miss empties it and the method returns false.
    const bool offline = isOffline();
    for (const QString& word : qAsConst(words)) {
        if (appendWordItem(krecord, voiceKbiid, word))
            continue;
        // Online, a krecord missing one of its words is fetched whole instead.
        if (!offline) {
            m_playList.clear();
            break;
        }
    }
    return !m_playList.isEmpty();
}

bool Speaker::appendWordItem(const VokKrecord& krecord, int voiceKbiid, const QString& word)
{
    // The index is asked with a copy that keeps the krecord's other fields and changes only kbiid
    // and question. The second try, for a sound file, uses a krecord with nothing but these two
    // set.
    VokKrecord copy = krecord;
    copy.kbiid = voiceKbiid;
    copy.question = word;
    int pos = 0;
    int len = 0;
    if (kbaseVoice(copy, pos, len)) {
        m_playList.append(QVariantMap{{QStringLiteral("kbiid"), voiceKbiid},
                                      {QStringLiteral("pos"), pos},
                                      {QStringLiteral("len"), len}});
        return true;
    }
    VokKrecord fresh;
    fresh.kbiid = voiceKbiid;
    fresh.question = word;
    const QString path = localVoiceFile(fresh);
    if (path.isEmpty())
        return false;
    m_playList.append(QVariantMap{{QStringLiteral("filename"), path}});
    return true;
}

void Speaker::playCurrentItem()
{
    bool started = false;
    if (m_playIndex >= 0 && m_playIndex < m_playList.size()) {
        ensureMediaObject();
        if (m_player) {
            m_player->stop();
            const QVariantMap item = m_playList.at(m_playIndex);
            const QString file = item.value(QStringLiteral("filename")).toString();
            if (!file.isEmpty()) {
                m_player->setSource(file);
                started = true;
            } else {
                started = playVoiceSlice(item.value(QStringLiteral("kbiid")).toInt(),
                                         item.value(QStringLiteral("pos")).toInt(),
                                         item.value(QStringLiteral("len")).toInt(), m_player);
            }
            if (started)
                m_player->play();
        }
    }
    // An item that cannot start, for want of a player or a readable slice, counts as ended, so the
    // rest of the list still gets its turn.
    if (!started)
        speaked();
}

void Speaker::speaked()
{
    // With three items, the ends at index 0 and 1 start the next item and the end at index 2
    // closes the krecord. After cancelSpeakForMe() the index is -1 and the list empty, so -1 < -1
    // fails and a late report starts no item.
    if (m_playIndex < m_playList.size() - 1) {
        ++m_playIndex;
        playCurrentItem();
        return;
    }
    if (m_waitSpeakFinished)
        emit speakFinished(m_currentId, true);
    // An end reported while no krecord is current plans nothing. If the list is cleared during the
    // delay, speak() finds it empty and returns.
    if (!m_currentId.isEmpty()) {
        m_currentId.clear();
        if (!m_waiting.isEmpty())
            QTimer::singleShot(NextKrecordDelay, this, &Speaker::speak);
    }
}

void Speaker::stateChanged(VokSoundPlayer::State newState, VokSoundPlayer::State oldState)
{
    Q_UNUSED(oldState)
    // A sound that cannot be played counts as finished; the next one plays.
    if (newState == VokSoundPlayer::ErrorState)
        speaked();
}

void Speaker::soundSourceArrived(const QString& krecordId, int index, bool ok)
{
    Q_UNUSED(index)
    if (!ok) {
        for (int i = m_waiting.size() - 1; i >= 0; --i) {
            if (m_waiting.at(i).krecord._id == krecordId) {
                m_waiting.removeAt(i);
                emit soundSourceError(krecordId);
            }
        }
        return;
    }
    if (m_waiting.isEmpty() || m_waiting.first().krecord._id != krecordId)
        return;
    // A sound still playing is not cut off; speaked() starts the waiting request after its end.
    if (!m_currentId.isEmpty() && isPlaying())
        return;
    // Started from the event loop, so that speak() does not run inside the downloader's signal.
    QTimer::singleShot(0, this, &Speaker::speak);
}

void Speaker::tryUseGoogleTTS(const QString& krecordId)
{
    // Copies: the downloader may answer at once and change the list.
    const QList<SpeakRequest> requests = m_waiting;
    // Only a krecord still waiting gets the speech request. A failed fetch asked for ahead of time
    // by prepareGainSoundSource() ends here unless that krecord is also to be spoken.
    for (const SpeakRequest& request : requests) {
        if (request.krecord._id == krecordId)
            Downloader::instance()->downLoadAudioFileForKrecord(request.krecord, true);
    }
}

void Speaker::prepareGainSoundSource(const VokKrecord& krecord)
{
    Downloader::instance()->downLoadAudioFileForKrecord(krecord, false);
}

void Speaker::cancelSpeakForMe()
{
    if (!m_player)
        return;
    m_waiting.clear();
    const VokSoundPlayer::State state = m_player->state();
    if (state == VokSoundPlayer::PlayingState || state == VokSoundPlayer::PausedState)
        m_player->stop();
    m_currentId.clear();
    // A late end or error report of the stopped sound must not go on with
    // the rest of the cancelled krecord.
    m_playList.clear();
    m_playIndex = -1;
}

void Speaker::clearWaiting()
{
    m_waiting.clear();
}

void Speaker::setAutoRead(bool on)
{
    AppPref* pref = AppPref::instance();
    // Kept per user: the key begins with the current user's id.
    pref->setValue(QStringLiteral("%1/autoread").arg(pref->currentUserId()), on);
    emit autoReadChanged(on);
}

void Speaker::setWaitSpeakFinished(bool on)
{
    m_waitSpeakFinished = on;
}
