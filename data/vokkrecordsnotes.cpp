// VokKrecords: the user's notebook notes (rows of the notebook database that
// point at the noted krecord) and the helpers that derive a krecord's card
// type, voice file and text-to-speech request.

#include "vokkrecords.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include "apppref.h"
#include "vokbooks.h"
#include "vokcontent.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokkbases.h"
#include "vokmem.h"
#include "vokusers.h"

namespace {
const char* const SpeechEndpoint = "https://translate.google.com/translate_tts";

void logFailure(const char* what, const QSqlQuery& query)
{
    qWarning() << what << query.lastError() << query.lastQuery();
}

bool run(QSqlQuery& query, const QVariantList& values)
{
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}
} // namespace

bool VokKrecords::notebook(QSqlDatabase& db, QString& notebookId)
{
    notebookId = VokUsers::instance()->currentNotebookId();
    bool existed = false;
    return !notebookId.isEmpty() && VokDatabase::instance()->openNotebookDatabase(db, notebookId, existed);
}

void VokKrecords::noteChanged(const QString& notebookId)
{
    invalidateCounts(notebookId);
    emit krecordChanged(notebookId);
}

bool VokKrecords::isNoteExists(const QString& linkId)
{
    QSqlDatabase db;
    QString notebookId;
    if (!notebook(db, notebookId))
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT id FROM krecords where link_id = ? and del = 0 limit 1"));
    if (!run(query, {linkId})) {
        logFailure("VokKrecords::isNoteExists", query);
        return false;
    }
    return query.next();
}

bool VokKrecords::addNote(const VokKrecord& krecord)
{
    QSqlDatabase db;
    QString notebookId;
    if (!notebook(db, notebookId))
        return false;
    const uint now = vokutils::serverNowSecs();
    bool exists = false;
    QSqlQuery own(db);
    own.prepare(QStringLiteral("SELECT id, del FROM krecords where link_id = ? limit 1"));
    QSqlQuery removed(db);
    removed.prepare(QStringLiteral("SELECT id, del FROM krecords where del = 1 limit 1"));
    if (!run(own, {krecord._id})) {
        logFailure("VokKrecords::addNote", own);
        return false;
    }
    QSqlQuery write(db);
    if (own.next()) {
        exists = own.value(1).toInt() == 0;
        if (!exists) {
            write.prepare(QStringLiteral("update krecords set del = 0, ts = ?, sync = 0 where id = ?"));
            exists = run(write, {now, own.value(0)});
        }
    } else if (run(removed, {}) && removed.next()) {
        // A removed note is reused for this krecord.
        write.prepare(QStringLiteral("update krecords set link_id = ?, ref_id = ?, kbiid = ?, link_bkid = ?, del = 0, "
                                     "ts = ?, sync = 0 where id = ?"));
        exists = run(write, {krecord._id, krecord.ref_id, krecord.kbiid, krecord.bkid, now, removed.value(0)});
    } else {
        QSqlQuery count(db);
        if (!count.exec(QStringLiteral("select count(*) from krecords")) || !count.next()) {
            logFailure("VokKrecords::addNote:getcount", count);
            return false;
        }
        if (count.value(0).toInt() >= NotebookLimit) {
            emit noteCountExceeded();
            return false;
        }
        // The local id is taken inside the insert, so a sync writing the
        // notebook at the same time cannot hand out the same id.
        write.prepare(QStringLiteral("insert into krecords(id, _id, link_id, ref_id, kbiid, link_bkid, del, ts, sync) "
                                     "select ifnull(max(id), 0) + 1, ?, ?, ?, ?, ?, 0, ?, 0 from krecords"));
        exists = run(write, {vokutils::newObjectId(), krecord._id, krecord.ref_id, krecord.kbiid, krecord.bkid, now});
    }
    if (!exists) {
        logFailure("VokKrecords::addNote", write);
        return false;
    }
    noteChanged(notebookId);
    if (AppPref::instance()->currentUserId() == AppPref::visitorUserId())
        VokDatabase::instance()->setHasVisitorData(true);
    return true;
}

bool VokKrecords::removeNote(const QString& linkId)
{
    QSqlDatabase db;
    QString notebookId;
    if (!notebook(db, notebookId))
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("update krecords set del = 1, ts = ?, sync= 0 where link_id = ?"));
    if (!run(query, {vokutils::serverNowSecs(), linkId})) {
        logFailure("VokKrecords::isNoteExists", query);
        return false;
    }
    noteChanged(notebookId);
    const QString uid = AppPref::instance()->currentUserId();
    if (uid == AppPref::visitorUserId() && !VokMem::instance()->hasMems(uid)
        && VokBooks::instance()->bookById(notebookId).itemCount(false) == 0)
        VokDatabase::instance()->setHasVisitorData(false);
    return true;
}

int VokKrecords::cardType(const VokKrecord& krecord)
{
    switch (krecord.qtype) {
    case 0: {
        const int kind = VokKbases::instance()->kbaseKind(krecord.kbiid);
        if (kind == 0 || kind == 1)
            return 0;
        if (krecord.question.contains(QLatin1String("[[audio")))
            return 17;
        if (krecord.question.contains(QLatin1String("[[image")))
            return -1;
        return 0;
    }
    case 1:
    case 4:
    case 6:
        return krecord.qtype;
    default:
        return -1;
    }
}

int VokKrecords::englishKbase()
{
    // 0 means "not looked up yet": a look-up made while the kbase catalogue
    // was still empty is made again once it is filled.
    int id = m_englishKbase;
    if (id <= 0) {
        id = VokKbases::instance()->kbaseIdByLanguage(QStringLiteral("en"), 1);
        m_englishKbase = id;
    }
    return id;
}

QString VokKrecords::voiceName(const VokKrecord& krecord)
{
    if (krecord.qtype == 6)
        return krecord._id;
    const int pronounced = VokKbases::instance()->kbase(krecord.kbiid).pronounced;
    if (pronounced == 0) {
        static const QRegularExpression markup(QStringLiteral("\\[\\[audio\\((.*)\\)\\]\\]"),
                                               QRegularExpression::InvertedGreedinessOption);
        const QRegularExpressionMatch match = markup.match(krecord.question);
        QString name = match.hasMatch() ? match.captured(1) : QString();
        const int mp3 = name.indexOf(QLatin1String(".mp3"));
        if (mp3 >= 0)
            name.truncate(mp3 + 4);
        return name;
    }
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]|<br *\\/{0,1}>"));
    static const QRegularExpression separators(QStringLiteral("[ \\-,.?!:;'\"`()\\[\\]{}*/]+"));
    QString text = pronounced == 2 ? krecord.answer : krecord.question;
    text.remove(breaks);
    text.replace(separators, QStringLiteral("_"));
    text = text.toLower();
    if (krecord.kbiid != englishKbase())
        text = QString::fromLatin1(QUrl::toPercentEncoding(text));
    if (text.size() > 64)
        text = text.left(64) + "_" + md5Hex(text);
    return text;
}

QString VokKrecords::voicePath(const QString& name, const VokKrecord& krecord)
{
    if (krecord.kbiid < 1 || !Vok::isSafeFileName(name))
        return QString();
    if (krecord.kbiid == englishKbase())
        return QStringLiteral("/books/voices/%1/voice/%2/%3.mp3").arg(krecord.kbiid).arg(name.at(0)).arg(name);
    if (krecord.qtype == 6)
        return QStringLiteral("/books/voices/krs/%1.mp3").arg(name);
    if (VokKbases::instance()->kbase(krecord.kbiid).pronounced == 0) {
        if (!vokutils::isObjectId(krecord.bkid))
            return QString();
        return QStringLiteral("/books/%1/bks/%2").arg(krecord.bkid, name);
    }
    return QStringLiteral("/books/voices/%1/voice/%2.mp3").arg(krecord.kbiid).arg(name);
}

QString VokKrecords::soundSource(const VokKrecord& krecord, bool online)
{
    if (!online)
        return voicePath(voiceName(krecord), krecord);
    const VokKbase kbase = VokKbases::instance()->kbase(krecord.kbiid);
    QString text = kbase.pronounced == 2 ? krecord.answer : krecord.question;
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Every value is encoded: "&", "#" or "+" in a text must not end it.
    QUrl url{QString::fromLatin1(SpeechEndpoint)};
    url.setQuery(QStringLiteral("ie=UTF-8&tl=%1&q=%2")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(kbase.lang_code)),
                          QString::fromLatin1(QUrl::toPercentEncoding(text))),
                 QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QString VokKrecords::dictionaryNotes(const VokKrecord& krecord)
{
    if (!krecord.notes1.isEmpty() || VokKbases::instance()->kbaseKind(krecord.kbiid) != 0)
        return QString();
    const QString dictionary = VokKbases::instance()->dictBookId(krecord.kbiid);
    if (dictionary.isEmpty())
        return QString();
    return krecordByUid(dictionary, krecord.ref_id).notes1;
}

QString VokKrecords::md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
