#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVector>

class QSqlDatabase;

// What the stand-in server serves beside the demo book, written at build
// time into its folder:
//   books/packs/  pack 1 as shipped, pack 2 (German words, with voice data)
//                 and pack 3 (German phrases, whose voice data needs pack
//                 2's first), their voice zips, pack 4 (a book of picture
//                 items, the pictures beside its database in the zip), the
//                 books zip with its packs table and the md5 list zip; every
//                 ".md5" the MD5 of its zip
//   image/books/krs/   the picture items' pictures, where the program fetches
//                 a picture it does not find on disk
//   books/bookapps/, download/sync/   the book apps, their list and pictures
//   sync/         what the sync paths answer from: the base data and the
//                 pack and books databases for linked krecords
//   voice/recordings.tsv   the recorded voices of the demo book's words,
//                 which the server speaks when they are asked for
class StandinContent
{
public:
    struct Distribution
    {
        QString appKey;
        int clientId = 0;
        int dataVersion = 1;
    };
    struct Inputs
    {
        QString binDir; // the program folder: packs/pack_1.rdb, books.rdb, core.rdb
        QString packSchema;
        // The program's record of the packs it ships ("<server>_md5" beside
        // it): pack 1's md5 as served, so the md5 list names it as current.
        QString shippedMd5Dir;
    };

    StandinContent(const Inputs& inputs, const Distribution& distribution);

    bool write(const QString& outDir);
    QString error() const { return m_error; }

    static QString bookAppId();

private:
    struct Item
    {
        Item(const QString& question, const QString& answer)
            : question(question)
            , answer(answer)
        { }
        QString question;
        QString answer;
        QString notes;
        // A picture item's pictures, numbered from 1; none for a word.
        int pictures = 0;
        // Which shape of ShapePictures the pictures draw.
        int shape = -1;
    };
    struct Pack
    {
        int iid = 0;
        int kbiid = 0;
        QString name;
        QString description;
        QVector<Item> items;
        int dependsOn = 0;
        // A book of picture items: pictures in its zip, no voice data.
        bool pictures = false;
        // Its kbase: the name, the names in the editions' languages ("zh",
        // "ja"), and the language of its words.
        QString kbaseName;
        QJsonObject kbaseNames;
        QString langCode;
    };

    bool recordShippedPack();
    bool makePack(const Pack& pack);
    bool addPictures(const Pack& pack, QMap<QString, QByteArray>& entries);
    bool makeVoicePack(const Pack& pack);
    bool makeBooksZip();
    bool addGermanApp(QSqlDatabase& db);
    bool makeApps();
    bool makeMd5List();
    bool makeBaseData();
    static QJsonObject kbaseRow(const Pack& pack);
    bool makeRecordings();
    bool zip(const QString& zipPath, const QMap<QString, QByteArray>& entries, const QString& md5Name);
    bool fail(const QString& message);
    QString path(const QString& relative) const;
    QJsonArray tableRows(const QString& file, const QString& table);

    Inputs m_inputs;
    Distribution m_distribution;
    QString m_out;
    QVector<Pack> m_packs;
    // The md5 of each resource by its md5 file name.
    QMap<QString, QByteArray> m_md5s;
    QString m_error;
};
