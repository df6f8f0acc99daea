#include <memory>

#include "fixturedata.h"
#include "learnfixture.h"
#include "vokkrecord.h"
#include "voklearnitembook.h"
#include "voktest.h"

using VokTest::DataFixture;

// The book a learn item comes from when the session's own book does not
// say it, over two installed books and an original book that is not.
class TestVokLearnItemBook : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    const QString m_bookA = QStringLiteral("5b00000000000000000000a1");
    const QString m_bookB = QStringLiteral("5b00000000000000000000b1");
    const QString m_original = QStringLiteral("5b00000000000000000000c1");
    QString m_packA;
    QString m_packB;

    QString firstItemOf(const QString& pack)
    {
        return m_fixture->scalar(pack, QStringLiteral("select _id from krecords where ref_id = ?"),
                                 {VokTest::learnRefId(1)})
            .toString();
    }
    QString bookNamed(const QString& name) const
    {
        return name == QLatin1String("A") ? m_bookA : name == QLatin1String("B") ? m_bookB : QString();
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 1, 1);
        m_packA = VokTest::makeLearnBook(*m_fixture, m_bookA, 2, 1, 2);
        m_packB = VokTest::makeLearnBook(*m_fixture, m_bookB, 2, 1, 3);
    }

    void cleanup() { m_fixture.reset(); }

    void bookOfAnItem_data()
    {
        // The item is word 1 of book A (or a krecord of no book); refersTo
        // names the book that refers to the item's original book; learnedFrom
        // puts word 1 of book B in its mem as the krecord it was learned from.
        QTest::addColumn<QString>("refersTo");
        QTest::addColumn<bool>("inBookA");
        QTest::addColumn<bool>("learnedFrom");
        QTest::addColumn<bool>("notebook");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a referring book whose pack holds the item") << "A" << true << false << false << "A";
        QTest::newRow("a referring book whose pack lacks the item is passed over")
            << "B" << true << false << false << "A";
        QTest::newRow("the krecord learned from comes first") << "" << true << true << false << "B";
        QTest::newRow("a notebook session takes the item's own krecord first") << "" << true << true << true << "A";
        QTest::newRow("a krecord of no known book") << "" << false << false << false << "";
    }

    void bookOfAnItem()
    {
        QFETCH(QString, refersTo);
        QFETCH(bool, inBookA);
        QFETCH(bool, learnedFrom);
        QFETCH(bool, notebook);
        QFETCH(QString, expected);
        VokKrecord item;
        item._id = inBookA ? firstItemOf(m_packA) : DataFixture::newId();
        QVERIFY(!item._id.isEmpty());
        // Found through book A's reference alone, the item names no book itself.
        item.bkid = refersTo == QLatin1String("A") ? QString() : m_bookA;
        if (!refersTo.isEmpty()) {
            QVERIFY(m_fixture->exec(m_fixture->booksFile(),
                                    QStringLiteral("insert into books_ref (bkid, bkid1) values (?, ?)"),
                                    {m_original, bookNamed(refersTo)}));
            item.mem.bkid1 = m_original;
        }
        if (learnedFrom) {
            item.mem.krid1 = firstItemOf(m_packB);
            item.mem.bkid1 = m_bookB;
        }
        QCOMPARE(VokLearnItemBook::find(item, notebook)._id, bookNamed(expected));
    }
};

VOK_TEST_MAIN(TestVokLearnItemBook)
#include "tst_voklearnitembook.moc"
