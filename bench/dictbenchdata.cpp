/*
 * Reads a dictd dictionary into memory as headword, question and answer, and writes the entries as
 * one book of a SQLite pack; apart from that it rewrites a StarDict index with 8-byte numbers into
 * one with 4-byte numbers. load() fills m_entries and writePack() turns them into krecords in the
 * same order, so load() has to come first or the book gets no items. repackStarDict() shares no
 * state with these two: it goes from files to files and reports through its error argument, where
 * load() leaves its message in m_error.
 */
#include "dictbenchdata.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

#include "datagenerator.h"

namespace {

// dictd's numbers: base64 digits, the most significant first.
qint64 decodeNumber(const QString& text, bool& ok)
{
    // A digit's value is its position here: "A" is 0, "B" 1, "/" 63. "BA" reads as 1 * 64 + 0 =
    // 64.
    static const QString digits =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    qint64 value = 0;
    // An empty field would leave the loop with 0, a valid offset; ok tells the two apart.
    ok = !text.isEmpty();
    for (const QChar c : text) {
        const int digit = digits.indexOf(c);
        if (digit < 0) {
            ok = false;
            return 0;
        }
        value = value * 64 + digit;
    }
    return value;
}

// 24 hex digits: "5d00", then kind padded to 8 and n to 12. Different kinds keep the ids apart for
// the same n.
QString objectId(quint32 kind, quint32 n)
{
    return QStringLiteral("5d00%1%2").arg(kind, 8, 16, QLatin1Char('0')).arg(n, 12, 16, QLatin1Char('0'));
}

// Goes through unsigned char because plain char may be signed, and a byte from 0x80 up would then
// spoil the higher bits. Bytes 00 00 01 02 give 258.
quint32 readBigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

} // namespace

// Appends to the entries already held, and a bad line ends the load with the entries before it
// still in m_entries, so the result counts only when this returns true.
bool DictBenchData::load(const QString& dir)
{
    QFile index(dir + "/wn.index");
    QFile dict(dir + "/wn.dict");
    if (!index.open(QIODevice::ReadOnly) || !dict.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("wn.index or wn.dict missing in %1").arg(dir);
        return false;
    }
    // Kept as bytes, since the index counts offsets and lengths in bytes: each entry is cut out
    // first and decoded from UTF-8 after.
    const QByteArray text = dict.readAll();
    QTextStream lines(&index);
    lines.setCodec("UTF-8");
    while (!lines.atEnd()) {
        const QStringList fields = lines.readLine().split(QLatin1Char('\t'));
        // A line without three fields has no offset and length and is passed over silently; one
        // whose numbers cannot be read, or point past the end of the dictionary, is an error.
        if (fields.size() < 3 || fields.at(0).startsWith(QLatin1String("00-database"))
            || fields.at(0).startsWith(QLatin1String("00database")))
            continue;
        bool offsetOk = false;
        bool lengthOk = false;
        const qint64 offset = decodeNumber(fields.at(1), offsetOk);
        const qint64 length = decodeNumber(fields.at(2), lengthOk);
        if (!offsetOk || !lengthOk || offset + length > text.size()) {
            m_error = QStringLiteral("bad index line for %1").arg(fields.at(0));
            return false;
        }
        // The entry: its headword on the first line, the definition below.
        const QString body = QString::fromUtf8(text.mid(offset, length));
        const int lineEnd = body.indexOf(QLatin1Char('\n'));
        Entry entry;
        entry.headword = fields.at(0);
        entry.question = (lineEnd < 0 ? body : body.left(lineEnd)).trimmed();
        // The entry's spelling is kept only when it differs from the index in case alone: "paris"
        // in the index and "Paris" in the entry give "Paris". A first line with further text falls
        // back to the headword.
        if (entry.question.compare(entry.headword, Qt::CaseInsensitive) != 0)
            entry.question = entry.headword;
        QStringList definition;
        for (const QString& line : body.mid(lineEnd + 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            definition << line.trimmed();
        entry.answer = definition.join(QLatin1Char('\n'));
        m_entries.append(entry);
    }
    if (m_entries.isEmpty())
        m_error = QStringLiteral("no entries in %1").arg(dir);
    return !m_entries.isEmpty();
}

bool DictBenchData::writePack(const QString& packsDir, const QString& schemaDir, int packId) const
{
    QDir().mkpath(packsDir);
    const QString file = packsDir + QStringLiteral("/pack_%1.rdb").arg(packId);
    QFile::remove(file);
    const QString name = QStringLiteral("dictbench:pack");
    bool ok = false;
    {
        // The connection and its queries live in this block alone, because removeDatabase() below
        // needs them gone before it drops the name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // The transaction opens after the schema has run and spans every insert; otherwise SQLite
        // would commit each row by itself, which is far slower.
        ok = db.open() && DataGenerator::runScript(db, schemaDir + "/pack.sql") && db.transaction();
        QSqlQuery insert(db);
        ok = ok
             && insert.prepare(QStringLiteral("insert into krecords (id, _id, ref_id, kbiid, bkid, qtype, question, "
                                              "answer, notes, notes1, ts, ord) values (?,?,?,1,?,0,?,?,'','',?,?)"));
        for (int i = 0; ok && i < m_entries.size(); ++i) {
            const Entry& entry = m_entries.at(i);
            // Counts from 1 and serves as row id, as the end of both object ids and as ord. The
            // first entry gets _id 5d0000000d1c000000000001 and ref_id 5d0000000c0e000000000001.
            const int n = i + 1;
            // Values are bound by position, so this order must follow the column list, leaving out
            // the columns given as literals.
            insert.addBindValue(n);
            insert.addBindValue(objectId(0xd1c, n));
            insert.addBindValue(objectId(0xc0e, n));
            insert.addBindValue(bookId());
            insert.addBindValue(entry.question);
            insert.addBindValue(entry.answer);
            insert.addBindValue(1600000000);
            insert.addBindValue(n);
            ok = insert.exec();
        }
        QSqlQuery book(db);
        ok = ok && book.prepare(QStringLiteral("insert into books (id, _id, name) values (1, ?, 'WordNet 3.0')"));
        book.addBindValue(bookId());
        ok = ok && book.exec() && db.commit();
        if (!ok)
            qWarning() << "DictBenchData::writePack" << db.lastError().text() << insert.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString DictBenchData::repackStarDict(const QString& fromDir, const QString& toDir, QString& error)
{
    const QStringList infos = QDir(fromDir).entryList({QStringLiteral("*.ifo")}, QDir::Files, QDir::Name);
    if (infos.isEmpty()) {
        error = QStringLiteral("no .ifo in %1").arg(fromDir);
        return QString();
    }
    // The list is sorted by name, so the same .ifo is chosen on each run; chopped(4) takes off its
    // ending.
    const QString base = fromDir + "/" + infos.first().chopped(4);
    QFile ifo(base + ".ifo");
    QFile idx(base + ".idx");
    if (!ifo.open(QIODevice::ReadOnly) || !idx.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1.ifo/.idx").arg(base);
        return QString();
    }
    const QByteArray in = idx.readAll();
    QByteArray out;
    out.reserve(in.size());
    int count = 0;
    for (int i = 0; i < in.size();) {
        // i stands at the start of a record. A word of 3 bytes at i = 0 has end = 3, its numbers
        // fill bytes 4 to 19 and the next record starts at 20; the output gets 12 bytes for it.
        const int end = in.indexOf('\0', i);
        // A word, its NUL, then offset and size as 8 bytes each: the 32-bit
        // big-endian value in the first four.
        if (end < 0 || end + 17 > in.size()) {
            error = QStringLiteral("truncated .idx after %1 words").arg(count);
            return QString();
        }
        out.append(in.constData() + i, end - i + 1);
        out.append(in.constData() + end + 1, 4);
        out.append(in.constData() + end + 9, 4);
        // The other half of each number has to be zero; anything else means a different layout,
        // and the function stops before it has written a file.
        if (readBigEndian32(in.constData() + end + 5) != 0 || readBigEndian32(in.constData() + end + 13) != 0) {
            error = QStringLiteral("the .idx does not hold 8-byte numbers");
            return QString();
        }
        i = end + 17;
        ++count;
    }
    QString info = QString::fromUtf8(ifo.readAll());
    QString bookName;
    QStringList infoLines = info.split(QLatin1Char('\n'));
    // The .ifo states the size of the .idx, which is now 8 bytes smaller for each word, so that
    // line is replaced.
    for (QString& line : infoLines) {
        if (line.startsWith(QLatin1String("idxfilesize=")))
            line = QStringLiteral("idxfilesize=%1").arg(out.size());
        if (line.startsWith(QLatin1String("bookname=")))
            bookName = line.mid(9).trimmed();
    }
    QDir().mkpath(toDir);
    QFile outIdx(toDir + "/wn.idx");
    QFile outIfo(toDir + "/wn.ifo");
    const QString dictFile = QFile::exists(base + ".dict.dz") ? base + ".dict.dz" : base + ".dict";
    const QString dictTarget = toDir + (dictFile.endsWith(".dz") ? "/wn.dict.dz" : "/wn.dict");
    // QFile::copy() does not overwrite, so a dictionary left by an earlier run has to go first.
    QFile::remove(dictTarget);
    if (!outIdx.open(QIODevice::WriteOnly) || outIdx.write(out) != out.size() || !outIfo.open(QIODevice::WriteOnly)
        || outIfo.write(infoLines.join(QLatin1Char('\n')).toUtf8()) < 0 || !QFile::copy(dictFile, dictTarget)) {
        error = QStringLiteral("cannot write the repacked dictionary to %1").arg(toDir);
        return QString();
    }
    return bookName;
}
