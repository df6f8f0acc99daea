/*
 * Checks the estvocabbooks table through the VokEstvocabBooks singleton: a row is put in by plain
 * SQL or by update(), then read back as a kbase's list of four book ids. Each test builds its
 * fixture before it asks for the singleton, and cleanup() drops the singleton after the test, so
 * no instance carries over to the next one.
 */
#include <QtTest>

#include "fixturedata.h"
#include "vokestvocabbooks.h"
#include "voktest.h"

using VokTest::DataFixture;

class TestVokEstvocabBooks : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VokEstvocabBooks::destroyInstance(); }

    void fourEntriesPerRowInColumnOrder()
    {
        DataFixture fixture;
        const QString b1 = DataFixture::newId();
        const QString b3 = DataFixture::newId();
        QVERIFY(fixture.exec(fixture.coreFile(),
                             "insert into estvocabbooks (id, kbiid, book1_id, book2_id, book3_id, book4_id) "
                             "values (1, 4, ?, NULL, ?, '')",
                             {b1, b3}));
        VokEstvocabBooks* books = VokEstvocabBooks::instance();
        // NULL and the empty string both compare equal to QString(), so an unused column still
        // holds its place and b3 stays at index 2.
        QCOMPARE(books->estvocabBookIdsByKbaseId(4), (QVector<QString>{b1, QString(), b3, QString()}));
        QVERIFY(books->estvocabBookIdsByKbaseId(5).isEmpty());
    }

    void serverRowReplacesTheKbasesRow()
    {
        DataFixture fixture;
        VokEstvocabBooks* books = VokEstvocabBooks::instance();
        const QString first = DataFixture::newId();
        const QString second = DataFixture::newId();
        const QString quoted = "x'); delete from estvocabbooks; --";
        QCOMPARE(books->update(QVariantList{QVariantMap{{"kbiid", 4}, {"book1_id", first}, {"unknown", 1}}}), 0);
        // The kbiid comes as text here and as a number above; both must reach the same row, so
        // kbases 4 and 6 leave two rows, not three.
        QCOMPARE(books->update(QVariantList{QVariantMap{{"kbiid", "4"}, {"book1_id", second}, {"book2_id", quoted}},
                                            QVariantMap{{"kbiid", 6}, {"book1_id", first}}}),
                 0);
        QCOMPARE(fixture.scalar(fixture.coreFile(), "select count(*) from estvocabbooks").toInt(), 2);
        QCOMPARE(books->estvocabBookIdsByKbaseId(4), (QVector<QString>{second, quoted, QString(), QString()}));
        QCOMPARE(books->estvocabBookIdsByKbaseId(6).value(0), first);
    }
};

VOK_TEST_MAIN_CORE(TestVokEstvocabBooks)
#include "tst_vokestvocabbooks.moc"
