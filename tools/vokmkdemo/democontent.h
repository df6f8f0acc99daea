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
// rank set in the dictionary is the rank of the book's word. A third pack
// holds the four graded books a vocabulary estimate of the kbase samples
// (each a quarter of the words, in list order), named by the kbase's
// estvocabbooks row.
class DemoContent
{
public:
    static constexpr int kbaseIid = 1;
    static constexpr int packIid = 1;
    static constexpr int dictPackIid = 100;
    // Krecord numbers of the dictionary start after this.
    static constexpr int dictKrecordBase = 1000;
    static constexpr int estimatePackIid = 101;
    static constexpr int estimateBookCount = 4;
    // Krecord numbers of the estimate books start after this.
    static constexpr int estimateKrecordBase = 2000;

    DemoContent(const QVector<DemoWord>& words, const DemoDistribution& distribution);

    // Builds "packs/pack_1.rdb", "packs/pack_100.rdb", "packs/pack_101.rdb",
    // "books.rdb" and "core.rdb" under outDir. All of them are built under temporary names
    // first and put in place only when every one of them is complete.
    bool write(const QString& outDir, const DemoSchemas& schemas);
    QString error() const { return m_error; }

    // The kbase's "settings" JSON: ranks, learning schemes, study order.
    static QJsonObject kbaseSettings();
    static QString bookId();
    static QString dictBookId();
    // Estimate book b, 1 to 4: 1 holds the commonest words.
    static QString estimateBookId(int b);

private:
    bool build(DatabaseFileWriter& writer, const QString& schema,
        bool (DemoContent::*fill)(QSqlDatabase&));
    bool fillPack(QSqlDatabase& db);
    bool fillDictPack(QSqlDatabase& db);
    bool fillEstimatePack(QSqlDatabase& db);
    // Words [from, from + count) of the list, from = 0 and count = -1 all.
    bool insertKrecords(QSqlDatabase& db, const QString& book, int firstNumber, int from = 0,
        int count = -1);
    // The first word and the number of words of estimate book b.
    QPair<int, int> estimateSlice(int b) const;
    // A pack's catalogue row; books are (id, name, count) of its books.
    struct PackBook
    {
        QString id;
        QString name;
        int count = 0;
    };
    QVector<QPair<QString, QVariant>> packRow(int iid, const QVector<PackBook>& books,
        const QString& name, const QString& description, qint64 size) const;
    QVector<QPair<QString, QVariant>> bookRow(int id, const QString& bookId, const QString& name,
        const QString& fullName, int count, int packIid, bool visible) const;
    bool fillBooks(QSqlDatabase& db);
    bool fillCore(QSqlDatabase& db);

    QVector<DemoWord> m_words;
    DemoDistribution m_distribution;
    qint64 m_packSize = 0;
    qint64 m_dictPackSize = 0;
    qint64 m_estimatePackSize = 0;
    QString m_error;
};
