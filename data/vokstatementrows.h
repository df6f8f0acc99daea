#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <QVector>

class QSqlQuery;
struct sqlite3_stmt;

// Runs a statement prepared by Qt (one of VokStatementCache's) through
// SQLite itself and reads its rows as SQLite holds them: a text column is
// decoded from UTF-8 once, with no value cache and no variant per column.
// The hot pages read thousands of columns a call, and Qt's driver converts
// each one to UTF-16 inside SQLite and copies it into a variant first.
// The statement stays owned by the query; it is reset when this goes.
class VokStatementRows
{
public:
    explicit VokStatementRows(QSqlQuery& query);
    ~VokStatementRows();
    VokStatementRows(const VokStatementRows&) = delete;
    VokStatementRows& operator=(const VokStatementRows&) = delete;

    // Binds values in order (as QSqlQuery::addBindValue() would) and runs
    // the statement; false when it is not a SQLite statement or a value
    // does not bind. lastError() says why.
    bool exec(const QVariantList& values);
    // Steps to the next row; false at the end or on an error.
    bool next();
    bool failed() const { return !m_error.isEmpty(); }
    // The rows the statement changed, once it has run to its end.
    int changes() const;
    QString lastError() const { return m_error; }

    int columnCount() const;
    QString columnName(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;
    // A null column reads as a null string, a number as its text.
    QString text(int column) const;
    // The same as text(), for a column whose rows mostly repeat one value
    // (a page's book id): the string of the row before is given again while
    // the bytes are the same, instead of being made anew for every row.
    QString repeatedText(int column) const;
    // The UTF-8 bytes of a column, valid until the next step; empty for a
    // null column.
    QLatin1String utf8(int column) const;

private:
    bool bind(int index, const QVariant& value);
    void fail(const char* what);

    sqlite3_stmt* m_statement = nullptr;
    QString m_error;
    // repeatedText()'s value of the row before, per column: its bytes and
    // its string.
    mutable QVector<QPair<QByteArray, QString>> m_repeated;
};
