#pragma once

#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "demowords.h"

class DatabaseFileWriter;

// The distribution the demo content is made for.
struct DemoDistribution
{
    QString appKey;
    int clientId = 0;
    QString appName;
};

// Schema files of the three databases the demo content goes into.
struct DemoSchemas
{
    QString pack;
    QString books;
    QString core;
};

// Writes the demo book: its content pack (pack 1), its catalogue rows in the
// books database (book, author, pack) and, in the core database, its English
// kbase and this distribution's app row naming the book as default book.
class DemoContent
{
public:
    static constexpr int kbaseIid = 1;
    static constexpr int packIid = 1;

    DemoContent(const QVector<DemoWord>& words, const DemoDistribution& distribution);

    // Builds "packs/pack_1.rdb", "books.rdb" and "core.rdb" under outDir. All
    // three are built under temporary names first and put in place only when
    // every one of them is complete.
    bool write(const QString& outDir, const DemoSchemas& schemas);
    QString error() const { return m_error; }

    // The kbase's "settings" JSON: ranks, learning schemes, study order.
    static QJsonObject kbaseSettings();
    static QString bookId();

private:
    bool build(DatabaseFileWriter& writer, const QString& schema,
        bool (DemoContent::*fill)(QSqlDatabase&));
    bool fillPack(QSqlDatabase& db);
    bool fillBooks(QSqlDatabase& db);
    bool fillCore(QSqlDatabase& db);

    QVector<DemoWord> m_words;
    DemoDistribution m_distribution;
    qint64 m_packSize = 0;
    QString m_error;
};
