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
// The same words also make the kbase's dictionary book, in a pack of its
// own; its krecords share their content ids with the book's items, so a
// rank set in the dictionary is the rank of the book's word.
class DemoContent
{
public:
    static constexpr int kbaseIid = 1;
    static constexpr int packIid = 1;
    static constexpr int dictPackIid = 100;
    // Krecord numbers of the dictionary start after this.
    static constexpr int dictKrecordBase = 1000;

    DemoContent(const QVector<DemoWord>& words, const DemoDistribution& distribution);

    // Builds "packs/pack_1.rdb", "packs/pack_100.rdb", "books.rdb" and
    // "core.rdb" under outDir. All of them are built under temporary names
    // first and put in place only when every one of them is complete.
    bool write(const QString& outDir, const DemoSchemas& schemas);
    QString error() const { return m_error; }

    // The kbase's "settings" JSON: ranks, learning schemes, study order.
    static QJsonObject kbaseSettings();
    static QString bookId();
    static QString dictBookId();

private:
    bool build(DatabaseFileWriter& writer, const QString& schema,
        bool (DemoContent::*fill)(QSqlDatabase&));
    bool fillPack(QSqlDatabase& db);
    bool fillDictPack(QSqlDatabase& db);
    bool insertKrecords(QSqlDatabase& db, const QString& book, int firstNumber);
    QVector<QPair<QString, QVariant>> packRow(int iid, const QString& book, const QString& name,
        const QString& description, qint64 size) const;
    bool fillBooks(QSqlDatabase& db);
    bool fillCore(QSqlDatabase& db);

    QVector<DemoWord> m_words;
    DemoDistribution m_distribution;
    qint64 m_packSize = 0;
    qint64 m_dictPackSize = 0;
    QString m_error;
};
