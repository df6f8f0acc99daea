#pragma once

#include <QList>
#include <QString>

#include "fixturedata.h"
#include "vokbooks.h"
#include "vokdict.h"
#include "vokkbases.h"

// ---- Builders for the dictionary tests ----
// Header only: the dictionary tests link the store these builders reset.
namespace VokTest {

inline QString dictBookId()
{
    return QStringLiteral("5b0000000000000000d1c001");
}

// The words of the fixture dictionary: eleven starting with "ap" (one with
// a capital), a few three-letter "a_e" words, an apostrophe and a word that
// does not start with an ASCII letter.
inline QList<FixtureItem> dictWords()
{
    QList<FixtureItem> words;
    const QList<QPair<QString, QString>> entries = {
        {"apple", "a round fruit"},     {"Apply", "to put to use"},    {"apricot", "an orange fruit"},
        {"apron", "worn in a kitchen"}, {"apt", "fitting"},            {"ape", "a large monkey"},
        {"apex", "the top"},            {"apart", "separated"},        {"append", "to add at the end"},
        {"appear", "to come into view"}, {"apnea", "a pause in breath"}, {"age", "how old one is"},
        {"ace", "a playing card"},      {"o'clock", "of the clock"},   {"banana", "a long fruit"},
        {"\u00fcber", "above"},
    };
    for (const auto& entry : entries)
        words << FixtureItem(entry.first, entry.second);
    return words;
}

// The demo dictionary shipped with the program (the demo words).
inline QString demoDictBookId()
{
    return QStringLiteral("5e0be10064656d6f03000064");
}

// Names the shipped demo dictionary as kbase 1's dictionary again.
inline void useDemoDictionary(DataFixture& fixture)
{
    fixture.exec(fixture.coreFile(), QStringLiteral("update kbases set dict_bkid = ? where iid = 1"),
                 {demoDictBookId()});
    VokKbases::instance()->kbaseList();
    VokBooks::destroyInstance();
    VokDict::destroyInstance();
}

// The fixture dictionary as kbase 1's dictionary book, in a pack of its own,
// with its index; the catalogues and the dictionary are read again. Made
// again with other words in another pack, the book moves to that pack.
inline QString makeDictBook(DataFixture& fixture, int packId = 5, const QList<FixtureItem>& words = dictWords())
{
    const QString file = fixture.makePack(packId, dictBookId(), words, 1);
    closeFixtureFile(file);
    // Made again in another pack: the book moves there.
    fixture.exec(fixture.booksFile(), QStringLiteral("delete from books where _id = ?"), {dictBookId()});
    fixture.addBook(dictBookId(), QStringLiteral("Fixture dictionary"), packId, 1);
    fixture.exec(fixture.coreFile(), QStringLiteral("update kbases set dict_bkid = ? where iid = 1"), {dictBookId()});
    VokKbases::instance()->kbaseList();
    VokBooks::destroyInstance();
    VokDict::destroyInstance();
    VokDict::instance()->createIndexes();
    return file;
}

} // namespace VokTest
