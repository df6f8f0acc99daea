#pragma once

#include <atomic>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// Checks every value of a sync reply against what the tables and the
// learning engine accept, before anything of the reply is written: integers
// where the tables hold integers (within the range the program uses), a mem
// level of -1 to 15, times above 0 and not far in the future, ids of the
// 24-hex-digit object id form (the row's user being the user the reply is
// for), texts where texts are kept, and a server time that is a plausible
// time. The jobs treat one wrong value as a wrong reply: nothing of it is
// written, and the job fails.
//
// Values come as the JSON replies give them (numbers, {"$id": ...} ids,
// {"sec": ...} times) or as the text of a "&|" reply (every value a string,
// an empty one standing for none).
class VokReplyCheck
{
public:
    // How far ahead of the server-corrected clock a time may lie.
    static constexpr qint64 FutureSlackSecs = 2 * 86400;
    // The earliest server time that is plausible (2000-01-01).
    static constexpr qint64 EarliestServerTime = 946684800;

    // uid: the user the reply is for; now: the server-corrected time.
    VokReplyCheck(const QString& uid, qint64 now);

    // One row map of a table (the user's tables, the reference tables, and
    // the nested groups of the user record: "userprefs", "userexts",
    // "userinfos", "schedules"). Unknown columns take plain values.
    bool row(const QString& table, const QVariant& value);
    // A list of row maps.
    bool rows(const QString& table, const QVariant& value);
    // A part of a "&|" reply: a header line naming the columns, then one
    // line of comma-separated values per row, as many as the header names.
    // A part of hundreds of thousands of rows takes seconds: once the stop
    // flag is raised it ends at the next row, unchecked (false).
    bool textRows(const QString& table, const QString& part);
    // The flag that stops textRows() (none: it never stops); the caller's,
    // raised from any thread.
    void setStop(const std::atomic<bool>* stop) { m_stop = stop; }
    bool stopped() const { return m_stop && m_stop->load(); }
    // The user record of the user information reply ("user" and the
    // server's clock and md5 list beside it).
    bool userInfo(const QVariantMap& reply);
    // A server time stamp of a sync ("sync_ts").
    bool syncStamp(const QVariant& value);

    // What was wrong, for the log; empty while everything was right.
    QString failure() const { return m_failure; }

private:
    enum Kind {
        // An object id; OwnId: the user the reply is for.
        Id,
        OwnId,
        Integer,
        Flag,
        // A time; with a minimum of 0, 0 stands for none.
        Time,
        Number,
        Text,
        NonEmptyText,
        // A structure kept as it comes (JSON settings, lists of names).
        Structure,
    };
    struct Rule
    {
        Kind kind = Text;
        qint64 min = 0;
        qint64 max = 0;
        // May be absent, null or empty.
        bool optional = false;
    };
    using Rules = QHash<QString, Rule>;

    static const QHash<QString, Rules>& tableRules();
    static const QHash<QString, QStringList>& requiredColumns();
    static Rules mergedRules(const QString& table);
    bool value(const QString& table, const QString& column, const QVariant& value, const Rule& rule);
    bool fail(const QString& what);

    QString m_uid;
    qint64 m_now = 0;
    QString m_failure;
    const std::atomic<bool>* m_stop = nullptr;
};
