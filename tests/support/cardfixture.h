#pragma once

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>

#include "apppref.h"
#include "fixturedata.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokdatautils.h"
#include "vokkrecords.h"
#include "vokpref.h"

// ---- Builders for the question-card tests ----
// Header only: the card tests link the widgets these builders touch.
namespace VokTest {

// One item of a card pack: its content as the cards read it.
struct CardItem
{
    QString question;
    QString answer;
    QString notes;
    QString notes1;
    int qtype = 0;
    QString refId;
};

// A pack of card items in the book (the book row added too); returns the
// pack file. Items get ids 1..n in list order.
inline QString makeCardPack(DataFixture& fixture, int packId, const QString& bookId, const QList<CardItem>& items,
                            int kbiid = 1)
{
    QList<FixtureItem> plain;
    for (const CardItem& item : items) {
        FixtureItem f(item.question, item.answer);
        f.refId = item.refId;
        plain << f;
    }
    const QString file = fixture.makePack(packId, bookId, plain, kbiid);
    int id = 0;
    for (const CardItem& item : items) {
        ++id;
        fixture.exec(file, QStringLiteral("update krecords set notes = ?, notes1 = ?, qtype = ? where id = ?"),
                     {item.notes, item.notes1, item.qtype, id});
    }
    closeFixtureFile(file);
    fixture.addBook(bookId, QStringLiteral("Card book"), packId, kbiid);
    return file;
}

// The krecord with local id of the book, as the store reads it.
inline VokKrecord cardKrecord(const QString& bookId, int id)
{
    return VokKrecords::instance()->krecordById(bookId, id);
}

// Where picture number of a krecord lies in the user's books folder
// (thumbnail: the small copy).
inline QString picturePath(const QString& bookId, const QString& krecordId, int number, bool thumbnail = false)
{
    return AppPref::instance()->booksPath()
           + QStringLiteral("/%1%2/krs/%3/%4_%5.jpg")
                 .arg(bookId, thumbnail ? QStringLiteral("/micro_s") : QString(),
                      vokutils::objectIdDate(krecordId), krecordId, QString::number(number));
}

// A picture of that size: a filled field with a darker frame and a cross,
// so scaling and placement can be seen. False when it could not be written.
inline bool writePicture(const QString& path, const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(colour.darker(160), 6));
    painter.drawRect(image.rect().adjusted(3, 3, -3, -3));
    painter.drawLine(image.rect().topLeft(), image.rect().bottomRight());
    painter.drawLine(image.rect().topRight(), image.rect().bottomLeft());
    painter.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "JPG");
}

// The notes pages beside the fixture's program folder, where the cards look
// for them.
inline void installCardPages(DataFixture& fixture)
{
    QDirIterator pages(binDir() + "/htmls", QDir::Files);
    while (pages.hasNext()) {
        const QString file = pages.next();
        copyFile(file, fixture.programDir() + "/htmls/" + QFileInfo(file).fileName());
    }
}

// The program's own skins, the default one current. Picture runs may ask
// for a font size level with $VOK_SHOTS_FONT_LEVEL (1 is the largest) and
// for another skin in place of the default one with $VOK_SHOTS_SKIN (the
// dark "graphite").
inline bool selectShippedSkin(const QString& name = QStringLiteral("default"))
{
    TovSkinItemModel* skins = TovSkinItemModel::instance();
    skins->loadSkins(binDir() + "/skin");
    const QString level = qEnvironmentVariable("VOK_SHOTS_FONT_LEVEL");
    const QString options = level.isEmpty() || name.contains('?') ? QString() : "?font_size_level=" + level;
    const QString skin = qEnvironmentVariable("VOK_SHOTS_SKIN");
    const QString chosen = name == QLatin1String("default") && !skin.isEmpty() ? skin : name;
    // A main window built later puts on the skin of the settings: the same.
    if (VokPref* pref = VokPref::current()) {
        pref->setValue(QStringLiteral("skin_version"), 3);
        pref->setValue(QStringLiteral("skin_randomized"), false);
        pref->setValue(QStringLiteral("last_skin"), chosen.section(QLatin1Char('?'), 0, 0));
        if (!level.isEmpty())
            pref->setValue(QStringLiteral("last_font_size"), level.toInt());
    }
    return skins->setCurrentSkin(binDir() + "/skin/" + chosen + options);
}

// ---- Builders for the recite, listening, dictation and factory tests ----

// A poem book: one recite krecord (question type 4) per line, the line as
// its answer and its number as its ord; the book has a full name and an
// author. Returns the pack file.
inline QString makePoemPack(DataFixture& fixture, int packId, const QString& bookId, const QString& fullName,
                            const QString& author, const QStringList& lines, int kbiid)
{
    QList<CardItem> items;
    for (int i = 0; i < lines.size(); ++i) {
        CardItem item;
        item.question = QStringLiteral("line %1").arg(i + 1);
        item.answer = lines.at(i);
        item.qtype = 4;
        items << item;
    }
    const QString file = makeCardPack(fixture, packId, bookId, items, kbiid);
    fixture.exec(file, QStringLiteral("update krecords set ord = id"));
    closeFixtureFile(file);
    const QString authorId = DataFixture::newId();
    fixture.exec(fixture.booksFile(), QStringLiteral("insert into authors (_id, nick) values (?, ?)"),
                 {authorId, author});
    fixture.exec(fixture.booksFile(),
                 QStringLiteral("update books set full_name = ?, author_id = ? where _id = ?"),
                 {fullName, authorId, bookId});
    return file;
}

// A sound file for the krecord where the speaker and the players look for
// it first; false when it could not be written.
inline bool giveLocalSound(const VokKrecord& krecord)
{
    VokKrecords* krecords = VokKrecords::instance();
    const QString relative = krecords->voicePath(krecords->voiceName(krecord), krecord);
    if (relative.isEmpty())
        return false;
    return writeFile(AppPref::instance()->packsDirs().first() + relative, "sound");
}

} // namespace VokTest
