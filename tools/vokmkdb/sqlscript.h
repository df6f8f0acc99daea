#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVector>

// A file of SQL statements separated by ";", as the schema files are written.
// Quoted text, quoted names and comments may hold ";" without ending a
// statement; trigger bodies (BEGIN ... END) are not supported.
class SqlScript
{
public:
    struct Statement
    {
        QString text;
        int line = 0; // line of the statement's first word, counted from 1
    };

    // Reads and splits a script; false when the file cannot be read.
    bool load(const QString& path);
    // Runs the statements in order on db and stops at the first failure.
    bool run(QSqlDatabase& db);

    const QVector<Statement>& statements() const { return m_statements; }
    QString path() const { return m_path; }
    QString error() const { return m_error; }

    // The statements of a script text, comments removed, empty ones dropped.
    static QVector<Statement> split(const QString& text);

private:
    QString m_path;
    QVector<Statement> m_statements;
    QString m_error;
};
