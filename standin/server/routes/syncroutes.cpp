// The sync paths: user information and its extension, the learning data
// (mems, statistics, notebook notes), base data, and linked krecords and
// books (the books a user learned, which the book sync asks for, among
// them). Rows are kept per user; a reply carries every row changed since
// the client's last_sync_time (the rows just uploaded too) and the server
// time of this sync. A row of a user (memory row, note, favourite, used
// book, exam, estimate, current book) keeps the newer of two "ts", and of
// two notes of one item the newer stays live;
// statistics grow by the uploaded offset_ values, once per upload id
// ("stat_upload").
#include <algorithm>
#include <filesystem>

#include <sqlite3.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <httplib.h>

#include "standinfiles.h"
#include "standinmessages.h"
#include "standinplans.h"
#include "standinreply.h"
#include "standinroutes.h"
#include "standinserver.h"

namespace fs = std::filesystem;
using standinreply::sendJson;
using standintext::Form;
using standintext::value;

namespace {

const QString ReplyEnd = QStringLiteral("{error:0}");
const QString PartSeparator = QStringLiteral("&|");
const QStringList MemColumns = QStringLiteral("_id,uid,kbiid,krid,level,ts,df,bkid,krid1,bkid1,nrt,failed,memo")
                                   .split(QLatin1Char(','));
const QStringList StatColumns = QStringLiteral("_id,uid,ts0,time,score,new,rvw,fin,kbiid,ts").split(QLatin1Char(','));
const QStringList StatCounters = QStringLiteral("time,score,new,rvw,fin").split(QLatin1Char(','));
const QStringList NoteColumns
    = QStringLiteral("_id,ref_id,link_id,link_bkid,kbiid,bkid,qtype,question,answer,notes,notes1,decoration,audio,"
                     "del,ts,ord")
          .split(QLatin1Char(','));
const QStringList LocalColumns{QStringLiteral("id"), QStringLiteral("sync")};
// Kinds of the extended user information the client uploads as JSON rows,
// with the columns that name a row of a user.
const QList<QPair<QString, QStringList>> ExtendKinds{
    {QStringLiteral("favbooks"), {QStringLiteral("bkid")}},
    {QStringLiteral("usedbooks"), {QStringLiteral("bkid")}},
    {QStringLiteral("exams"), {QStringLiteral("bkid"), QStringLiteral("ts")}},
    {QStringLiteral("estvocabs"), {QStringLiteral("kbiid"), QStringLiteral("ts")}},
};
// Base-data tables the extended reply carries when they changed after the
// client's newest row.
const QStringList BaseTables{QStringLiteral("estvocabbooks"), QStringLiteral("hardranks"), QStringLiteral("kbases")};

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

QJsonObject parseObject(const std::string& json)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

// JSON rows of a form field: an array of objects, or one object.
QVector<QJsonObject> jsonRows(const std::string& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    QVector<QJsonObject> rows;
    if (document.isObject())
        rows << document.object();
    for (const QJsonValue& element : document.array()) {
        if (element.isObject())
            rows << element.toObject();
    }
    return rows;
}

qint64 number(const QJsonValue& value)
{
    return value.isString() ? value.toString().toLongLong() : static_cast<qint64>(value.toDouble());
}

QString keyOf(const QJsonObject& row, const QStringList& columns)
{
    QStringList parts;
    for (const QString& column : columns)
        parts << (row.value(column).isString() ? row.value(column).toString() : QString::number(number(row.value(column))));
    return parts.join(QLatin1Char('|'));
}

QVector<QJsonObject> storedRows(StandinStore& store, const std::string& uid, const QString& kind, long long since)
{
    QVector<QJsonObject> rows;
    for (const StandinStore::Row& row : store.rowsSince(uid, kind.toStdString(), since))
        rows << parseObject(row.json);
    return rows;
}

bool put(StandinStore& store, const std::string& uid, const QString& kind, const QString& key, const QJsonObject& row,
         long long changed)
{
    return store.putRow(uid, kind.toStdString(), {key.toStdString(), standintext::json(row), changed});
}

// An uploaded row of a user (an answer, a note, a favourite ...) over the
// server's copy: the newer change wins, not the later sync, so a computer
// that syncs late with an older change leaves the copy as it is. The copy
// kept is stored as changed all the same, so that the uploader hears it in
// this reply and takes it over its own.
bool putNewer(StandinStore& store, const std::string& uid, const QString& kind, const QString& key, QJsonObject row,
              long long changed)
{
    if (const std::optional<StandinStore::Row> stored = store.row(uid, kind.toStdString(), key.toStdString())) {
        const QJsonObject old = parseObject(stored->json);
        if (number(old.value(QStringLiteral("ts"))) > number(row.value(QStringLiteral("ts"))))
            row = old;
    }
    return put(store, uid, kind, key, row, changed);
}

// The uploaded mem rows: a header and a flat list of values, a row every
// header-length values; the memo arrives with its field escapes.
bool storeMems(StandinStore& store, const std::string& uid, const Form& form, long long changed)
{
    const QStringList header = qs(value(form, "raw_mems_headers")).split(QLatin1Char(','));
    const QString flat = qs(value(form, "raw_mems"));
    if (flat.isEmpty())
        return true;
    const QStringList values = flat.split(QLatin1Char(','));
    for (int at = 0; at + header.size() <= values.size(); at += header.size()) {
        QJsonObject row;
        for (int c = 0; c < header.size(); ++c)
            row.insert(header.at(c), standintext::unescapeField(values.at(at + c)));
        row.insert(QStringLiteral("uid"), qs(uid));
        const QString krid = row.value(QStringLiteral("krid")).toString();
        if (krid.isEmpty())
            continue;
        if (!putNewer(store, uid, QStringLiteral("mem"), krid, row, changed))
            return false;
    }
    return true;
}

// The offsets of a statistics row already added under the client's upload
// id. A client whose reply never arrived sends the same id again with what
// it still holds (the old offsets and any learned since): only the part not
// yet added counts, so a lost reply never counts a study twice.
QJsonObject appliedOffsets(StandinStore& store, const std::string& uid, const QString& kind, const QString& key,
                           const QString& uploadId)
{
    if (uploadId.isEmpty())
        return QJsonObject();
    const std::optional<StandinStore::Row> applied =
        store.row(uid, (QStringLiteral("applied:") + kind).toStdString(), key.toStdString());
    if (!applied)
        return QJsonObject();
    const QJsonObject record = parseObject(applied->json);
    return record.value(QStringLiteral("upload")).toString() == uploadId ? record : QJsonObject();
}

bool storeStatistics(StandinStore& store, const std::string& uid, const QString& kind, const std::string& text,
                     const QString& uploadId, long long changed)
{
    const bool perKbase = kind.startsWith(QLatin1String("kms"));
    for (QJsonObject row : jsonRows(text)) {
        row.insert(QStringLiteral("uid"), qs(uid));
        QStringList keyColumns{QStringLiteral("ts0")};
        if (perKbase)
            keyColumns << QStringLiteral("kbiid");
        const QString key = keyOf(row, keyColumns);
        const std::optional<StandinStore::Row> stored = store.row(uid, kind.toStdString(), key.toStdString());
        const QJsonObject already = appliedOffsets(store, uid, kind, key, uploadId);
        QJsonObject merged = stored ? parseObject(stored->json) : row;
        QJsonObject applied{{QStringLiteral("upload"), uploadId}};
        for (const QString& counter : StatCounters) {
            const QString offset = QStringLiteral("offset_") + counter;
            const qint64 added = std::max<qint64>(0, number(row.value(offset)) - number(already.value(offset)));
            // A row the server already has grows by what was learned since
            // the client's last upload; a new row is taken as it is.
            if (stored)
                merged.insert(counter, number(merged.value(counter)) + added);
            applied.insert(offset, number(row.value(offset)));
            merged.remove(offset);
        }
        if (!uploadId.isEmpty() && !put(store, uid, QStringLiteral("applied:") + kind, key, applied, 0))
            return false;
        if (stored && row.contains(QStringLiteral("ts")))
            merged.insert(QStringLiteral("ts"), row.value(QStringLiteral("ts")));
        for (const QString& local : LocalColumns)
            merged.remove(local);
        if (!put(store, uid, kind, key, merged, changed))
            return false;
    }
    return true;
}

// Whether note a was changed after note b: the later "ts", and of two
// changed in the same second the higher id, as the program decides it.
bool isNewerNote(const QJsonObject& a, const QJsonObject& b)
{
    const qint64 tsA = number(a.value(QStringLiteral("ts")));
    const qint64 tsB = number(b.value(QStringLiteral("ts")));
    if (tsA != tsB)
        return tsA > tsB;
    return a.value(QStringLiteral("_id")).toString() > b.value(QStringLiteral("_id")).toString();
}

// Notes of one item made on two computers are two rows (their ids differ):
// of the live notes of each item given, the newest stays and the others are
// removed as a change of this sync, so the uploader hears it in this reply
// and the other computer at its next sync.
bool keepNewestNotes(StandinStore& store, const std::string& uid, const QSet<QString>& items, long long changed)
{
    QHash<QString, QVector<QJsonObject>> live;
    for (const QJsonObject& note : storedRows(store, uid, QStringLiteral("notes"), 0)) {
        const QString item = note.value(QStringLiteral("link_id")).toString();
        if (items.contains(item) && number(note.value(QStringLiteral("del"))) == 0)
            live[item] << note;
    }
    for (const QVector<QJsonObject>& notes : qAsConst(live)) {
        const QJsonObject newest = *std::max_element(
            notes.cbegin(), notes.cend(), [](const QJsonObject& a, const QJsonObject& b) { return isNewerNote(b, a); });
        for (QJsonObject note : notes) {
            if (note == newest)
                continue;
            note.insert(QStringLiteral("del"), 1);
            note.insert(QStringLiteral("ts"), changed);
            if (!put(store, uid, QStringLiteral("notes"), note.value(QStringLiteral("_id")).toString(), note, changed))
                return false;
        }
    }
    return true;
}

bool storeNotes(StandinStore& store, const std::string& uid, const std::string& text, long long changed)
{
    QSet<QString> items;
    for (QJsonObject row : jsonRows(text)) {
        const QString id = row.value(QStringLiteral("_id")).toString();
        if (id.isEmpty())
            continue;
        for (const QString& local : LocalColumns)
            row.remove(local);
        const QString item = row.value(QStringLiteral("link_id")).toString();
        if (!item.isEmpty())
            items.insert(item);
        if (!putNewer(store, uid, QStringLiteral("notes"), id, row, changed))
            return false;
    }
    return items.isEmpty() || keepNewestNotes(store, uid, items, changed);
}

QString part(StandinStore& store, const std::string& uid, const QString& kind, long long since,
             const QStringList& preferred)
{
    const QVector<QJsonObject> rows = storedRows(store, uid, kind, since);
    QStringList skipped = LocalColumns;
    for (const QString& counter : StatCounters)
        skipped << QStringLiteral("offset_") + counter;
    return standintext::rowPart(standintext::columnsOf(rows, preferred, skipped), rows);
}

void dynamicData(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    Form form;
    const std::string uid = standinreply::signedInForm(server, request, response, form);
    if (uid.empty())
        return;
    StandinStore& store = server.store();
    const long long syncTs = server.now();
    const QString uploadId = qs(value(form, "stat_upload"));
    const bool stored = store.transaction([&] {
        if (!storeMems(store, uid, form, syncTs))
            return false;
        for (int period = 0; period < 5; ++period) {
            for (const QString& prefix : {QStringLiteral("ms"), QStringLiteral("kms")}) {
                const std::string field = (prefix == QLatin1String("ms") ? "memstats[" : "kbasememstats[")
                                          + std::to_string(period) + "]";
                if (!storeStatistics(store, uid, prefix + QString::number(period), value(form, field), uploadId,
                                     syncTs))
                    return false;
            }
        }
        return storeNotes(store, uid, value(form, "notes"), syncTs);
    });
    if (!stored) {
        sendJson(server, request, response,
                 standinreply::failure(500, standinmessages::text(request, standinmessages::Message::RowsNotStored)));
        return;
    }
    const long long since = qs(value(form, "last_sync_time")).toLongLong();
    QStringList kinds{QStringLiteral("mem")};
    QStringList parts{part(store, uid, QStringLiteral("mem"), since, MemColumns)};
    for (const QString& prefix : {QStringLiteral("ms"), QStringLiteral("kms")}) {
        for (int period = 0; period < 5; ++period) {
            const QString kind = prefix + QString::number(period);
            if (!store.rowsSince(uid, kind.toStdString(), since).empty()) {
                kinds << kind;
                parts << part(store, uid, kind, since, StatColumns);
            }
        }
    }
    const long long notesSince = value(form, "get_whole_notebook") == "1" ? 0 : since;
    if (!store.rowsSince(uid, "notes", notesSince).empty()) {
        kinds << QStringLiteral("notes");
        parts << part(store, uid, QStringLiteral("notes"), notesSince, NoteColumns);
    }
    kinds << QStringLiteral("sync_ts");
    parts << QString::number(syncTs);
    const QString body = kinds.join(QLatin1Char(',')) + PartSeparator + parts.join(PartSeparator) + ReplyEnd;
    server.send(request, response, body.toStdString(), "text/plain; charset=utf-8");
}

// Server ids arrive as {"$id": ...} and times as {"sec": ...}.
QJsonObject serverShape(QJsonObject row)
{
    for (const QString& column : {QStringLiteral("_id"), QStringLiteral("uid"), QStringLiteral("bkid"),
                                  QStringLiteral("vokid")}) {
        if (row.value(column).isString())
            row.insert(column, QJsonObject{{QStringLiteral("$id"), row.value(column).toString()}});
    }
    if (row.contains(QStringLiteral("ts")) && !row.value(QStringLiteral("ts")).isObject())
        row.insert(QStringLiteral("ts"), QJsonObject{{QStringLiteral("sec"), number(row.value(QStringLiteral("ts")))}});
    for (const QString& local : LocalColumns)
        row.remove(local);
    return row;
}

std::string md5sValue(const StandinServer& server)
{
    // The md5 of the newest md5 list, which the build writes beside it.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(server.root()) / "books" / "packs", error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, 4, "md5_") == 0 && entry.path().extension() == ".md5") {
            std::string content;
            if (standinfiles::readFile(entry.path(), content))
                return content.substr(0, 32);
        }
    }
    return std::string();
}

// The base data in the language the request asks for: a kbase that
// carries its name in other languages ("names", by language tag) is named
// in the asked one; the other names are not sent.
QJsonObject baseData(const StandinServer& server, const httplib::Request& request)
{
    std::string content;
    if (!standinfiles::readFile(fs::path(server.root()) / "sync" / "basedata.json", content))
        return QJsonObject();
    QJsonObject base = parseObject(content);
    const QString language = standinmessages::code(standinmessages::languageOf(request));
    QJsonArray kbases = base.value(QStringLiteral("kbases")).toArray();
    for (int i = 0; i < kbases.size(); ++i) {
        QJsonObject kbase = kbases.at(i).toObject();
        const QJsonObject names = kbase.take(QStringLiteral("names")).toObject();
        if (names.value(language).isString())
            kbase.insert(QStringLiteral("name"), names.value(language));
        kbases.replace(i, kbase);
    }
    base.insert(QStringLiteral("kbases"), kbases);
    return base;
}

// The study plans set on the plan page, as the program's schedules rows.
QJsonArray schedulesOf(StandinStore& store, const std::string& uid)
{
    QJsonArray rows;
    for (const QJsonObject& plan : StandinPlans::of(store, uid))
        rows.append(plan);
    return rows;
}

void userInfo(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    Form form;
    const std::string uid = standinreply::signedInForm(server, request, response, form);
    if (uid.empty())
        return;
    StandinStore& store = server.store();
    const std::optional<StandinStore::Account> account = store.accountById(uid);
    if (!account) {
        sendJson(server, request, response,
                 standinreply::failure(-1, standinmessages::text(request, standinmessages::Message::UnknownAccount)));
        return;
    }
    const QVector<QJsonObject> uploaded = jsonRows(value(form, "userpref"));
    QJsonObject prefs;
    if (const std::optional<StandinStore::Row> stored = store.row(uid, "userpref", uid))
        prefs = parseObject(stored->json);
    if (!uploaded.isEmpty() && number(uploaded.first().value(QStringLiteral("ts"))) >= number(prefs.value(QStringLiteral("ts")))) {
        for (auto it = uploaded.first().begin(); it != uploaded.first().end(); ++it)
            prefs.insert(it.key(), it.value());
        for (const QString& local : LocalColumns + QStringList{QStringLiteral("uid")})
            prefs.remove(local);
        put(store, uid, QStringLiteral("userpref"), qs(uid), prefs, server.now());
    }
    const QString id = qs(uid);
    const QJsonObject user{
        {QStringLiteral("_id"), QJsonObject{{QStringLiteral("$id"), id}}},
        {QStringLiteral("email"), qs(account->email)},
        {QStringLiteral("username"), qs(account->username)},
        {QStringLiteral("grpid"), account->grpid},
        {QStringLiteral("vip"), 0},
        {QStringLiteral("notebkid"), qs(account->notebookId)},
        {QStringLiteral("role"), QJsonArray{QStringLiteral("user")}},
        {QStringLiteral("prefs"), prefs},
        {QStringLiteral("exts"), QJsonObject{{QStringLiteral("market_code"), QString()}}},
        {QStringLiteral("infos"), QJsonObject{{QStringLiteral("avatar"), QString()}}},
        {QStringLiteral("schedules"), schedulesOf(store, uid)},
    };
    // The two spellings of the md5 list's md5 go out together until every
    // client reads the same one.
    const QString md5s = qs(md5sValue(server));
    sendJson(server, request, response,
             {{QStringLiteral("error"), 0},
              {QStringLiteral("user"), user},
              {QStringLiteral("serverTime"), static_cast<qint64>(server.now())},
              {QStringLiteral("md5s"), md5s},
              {QStringLiteral("md5smd5"), md5s}});
}

void userExtendInfo(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    Form form;
    const std::string uid = standinreply::signedInForm(server, request, response, form);
    if (uid.empty())
        return;
    StandinStore& store = server.store();
    const long long syncTs = server.now();
    const bool stored = store.transaction([&] {
        for (const auto& kind : ExtendKinds) {
            for (QJsonObject row : jsonRows(value(form, kind.first.toStdString()))) {
                row.insert(QStringLiteral("uid"), qs(uid));
                if (!putNewer(store, uid, kind.first, keyOf(row, kind.second), row, syncTs))
                    return false;
            }
        }
        // One current book per edition; the newest choice stays.
        for (QJsonObject row : jsonRows(value(form, "currentbook"))) {
            row.insert(QStringLiteral("uid"), qs(uid));
            const QString vokid = row.value(QStringLiteral("vokid")).toString();
            if (!putNewer(store, uid, QStringLiteral("currentbook"), vokid, row, syncTs))
                return false;
        }
        return true;
    });
    if (!stored) {
        sendJson(server, request, response,
                 standinreply::failure(500, standinmessages::text(request, standinmessages::Message::RowsNotStored)));
        return;
    }
    const long long since = qs(value(form, "last_sync_time")).toLongLong();
    QJsonObject reply{{QStringLiteral("error"), 0}, {QStringLiteral("sync_ts"), static_cast<qint64>(syncTs)}};
    for (const auto& kind : ExtendKinds) {
        QJsonArray rows;
        for (const QJsonObject& row : storedRows(store, uid, kind.first, since))
            rows.append(serverShape(row));
        reply.insert(kind.first, rows);
    }
    QJsonObject current;
    for (const QJsonObject& row : storedRows(store, uid, QStringLiteral("currentbook"), since)) {
        if (current.isEmpty() || number(row.value(QStringLiteral("ts"))) > number(current.value(QStringLiteral("ts"))))
            current = row;
    }
    if (!current.isEmpty())
        reply.insert(QStringLiteral("currentBook"), serverShape(current));
    const QJsonObject base = baseData(server, request);
    for (const QString& table : BaseTables) {
        const long long newest = qs(value(form, table.toStdString() + "[ts]")).toLongLong();
        QJsonArray rows;
        for (const QJsonValue& row : base.value(table).toArray()) {
            if (number(row.toObject().value(QStringLiteral("ts"))) > newest)
                rows.append(row);
        }
        reply.insert(table, rows);
    }
    sendJson(server, request, response, reply);
}

void baseDataRoute(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    if (standinreply::signedIn(server, request, response).empty())
        return;
    QJsonObject reply = baseData(server, request);
    reply.insert(QStringLiteral("error"), 0);
    sendJson(server, request, response, reply);
}

// The rows of a table with the given _id values, from a read-only database.
void lookUp(const fs::path& file, const char* table, const QStringList& ids, QVector<QJsonObject>& rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    const std::string sql = std::string("SELECT * FROM ") + table + " WHERE _id = ?";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        for (const QString& id : ids) {
            const std::string bound = id.toStdString();
            sqlite3_bind_text(statement, 1, bound.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QJsonObject row;
                for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    const QString name = QString::fromUtf8(sqlite3_column_name(statement, c));
                    if (sqlite3_column_type(statement, c) == SQLITE_INTEGER)
                        row.insert(name, static_cast<qint64>(sqlite3_column_int64(statement, c)));
                    else
                        row.insert(name, text ? QString::fromUtf8(text) : QString());
                }
                rows << row;
            }
            sqlite3_reset(statement);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

QStringList indexedValues(const Form& form, const std::string& name)
{
    QStringList values;
    for (int i = 0;; ++i) {
        const auto found = form.find(name + "[" + std::to_string(i) + "]");
        if (found == form.end())
            return values;
        values << qs(found->second);
    }
}

void linkData(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    Form form;
    if (standinreply::signedInForm(server, request, response, form).empty())
        return;
    const fs::path folder = fs::path(server.root()) / "sync";
    QVector<QJsonObject> krecords;
    QVector<QJsonObject> books;
    std::error_code error;
    std::vector<fs::path> packs;
    for (const auto& entry : fs::directory_iterator(folder / "packs", error)) {
        if (entry.path().extension() == ".rdb")
            packs.push_back(entry.path());
    }
    std::sort(packs.begin(), packs.end());
    for (const fs::path& pack : packs)
        lookUp(pack, "krecords", indexedValues(form, "krecords"), krecords);
    // The book sync asks for the books a user learned, as one list of ids.
    QStringList bookIds = indexedValues(form, "books");
    for (const QString& id : qs(value(form, "data[BookIds]")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!bookIds.contains(id))
            bookIds << id;
    }
    lookUp(folder / "books.rdb", "books", bookIds, books);
    const QStringList skipped = LocalColumns;
    const QString body = QStringLiteral("krecords,books") + PartSeparator
                         + standintext::rowPart(standintext::columnsOf(krecords, NoteColumns, skipped), krecords)
                         + PartSeparator
                         + standintext::rowPart(standintext::columnsOf(books, {QStringLiteral("_id")}, skipped), books)
                         + ReplyEnd;
    server.send(request, response, body.toStdString(), "text/plain; charset=utf-8");
}

} // namespace

void addSyncRoutes(StandinServer& server)
{
    standinreply::post(server, "/sync3/dynamicData", &dynamicData);
    standinreply::post(server, "/sync3/userInfo", &userInfo);
    standinreply::post(server, "/sync3/userExtendInfo", &userExtendInfo);
    standinreply::get(server, "/sync3/baseData", &baseDataRoute);
    standinreply::post(server, "/sync3/linkData", &linkData);
}
