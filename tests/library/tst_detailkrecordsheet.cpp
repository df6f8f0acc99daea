// The item detail page: the paging buttons at both ends of a list, the
// keys, one card per card type swapped in at its place, the position in the
// page's colour, and items leaving the followed notebook while it is shown.

#include <algorithm>
#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "cardfixture.h"
#include "detailkrecordsheet.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "learnfixture.h"
#include "mediafixture.h"
#include "questionbase.h"
#include "speaker.h"
#include "statementhold.h"
#include "vokkrecordmodel.h"
#include "vokkrecords.h"
#include "vokkrecordsource.h"
#include "voklearnloader.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

namespace {
const QString Book = QStringLiteral("5c00000000000000000e0001");
constexpr int Words = 21;

// Items "word1".."word<count>"; the items listed in recite are recite items,
// a card type of their own.
void makeBook(DataFixture& fixture, int count, const QList<int>& recite = {})
{
    QList<FixtureItem> items;
    for (int i = 1; i <= count; ++i)
        items << FixtureItem(QStringLiteral("word%1").arg(i), QStringLiteral("meaning %1").arg(i));
    const QString pack = fixture.makePack(3, Book, items, Words);
    for (int n : recite)
        fixture.exec(pack, QStringLiteral("update krecords set qtype = 4 where id = ?"), {n});
    VokTest::closeFixtureFile(pack);
    fixture.addBook(Book, QStringLiteral("Detail book"), 3, Words);
}

// The current user's mem of item n of the book ("word<n>"), answered at ts.
void learn(DataFixture& fixture, int n, uint ts)
{
    VokTest::FixtureMem mem;
    mem.uid = DataFixture::defaultUid();
    mem.krid = QStringLiteral("5c00000000000000000e%1").arg(n, 4, 10, QLatin1Char('0'));
    const QString pack = fixture.packsDir() + QStringLiteral("/pack_3.rdb");
    const QString krid1 = fixture
                              .scalar(pack, QStringLiteral("select _id from krecords where question = ?"),
                                      {QStringLiteral("word%1").arg(n)})
                              .toString();
    VokTest::closeFixtureFile(pack);
    // An item of no installed book keeps an id nothing answers to.
    mem.krid1 = krid1.isEmpty() ? mem.krid : krid1;
    mem.bkid = Book;
    mem.kbiid = Words;
    mem.level = 4;
    mem.ts = ts;
    fixture.addMemRow(mem);
}

using Enabled = QVector<bool>;

// The most opaque pixel of the icon's picture in that mode, and its alpha.
QColor strongestPixel(const QIcon& icon, QIcon::Mode mode)
{
    const QImage image = icon.pixmap(QSize(20, 20), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor strongest(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > strongest.alpha())
                strongest = pixel;
        }
    }
    return strongest;
}
} // namespace

class TestDetailKrecordSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<VokKrecordModel> m_model;
    std::unique_ptr<DetailKrecordSheet> m_sheet;

    Enabled enabled()
    {
        Enabled states;
        for (int id = DetailKrecordSheet::First; id <= DetailKrecordSheet::Last; ++id)
            states << m_sheet->button(id)->isEnabled();
        return states;
    }

    // The question of the item shown, as the page's source holds it.
    QString shown() { return m_sheet->source()->krecordAt(m_sheet->currentIndex(), false).question; }

    void openAt(const QString& bookId, int row)
    {
        m_model->setSource(bookId, Words, VokKrecordModel::AllItems, 0);
        QVERIFY(row < m_model->rowCount());
        m_sheet->showForModel(bookId, Words, VokKrecordModel::AllItems, m_model->index(row, 1));
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
    }

    void init()
    {
        m_fixture = std::make_unique<DataFixture>();
        m_fixture->addKbase(Words, 1, 1);
        VokTest::quietLearnSettings();
        m_model = std::make_unique<VokKrecordModel>();
        m_sheet = std::make_unique<DetailKrecordSheet>();
        m_sheet->resize(800, 600);
        m_sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
    }
    void cleanup()
    {
        m_sheet.reset();
        m_model.reset();
        m_fixture.reset();
    }

    // First and previous are off at the first item, next and last at the
    // last; play always works; the label shows the position.
    void buttonsAtBothEnds_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<Enabled>("buttons");
        QTest::newRow("first") << 0 << Enabled{false, false, true, true, true};
        QTest::newRow("middle") << 1 << Enabled{true, true, true, true, true};
        QTest::newRow("last") << 2 << Enabled{true, true, true, false, false};
    }
    void buttonsAtBothEnds()
    {
        QFETCH(int, row);
        QFETCH(Enabled, buttons);
        makeBook(*m_fixture, 3);
        openAt(Book, row);
        QCOMPARE(enabled(), buttons);
        QCOMPARE(m_sheet->currentIndex(), row);
        QCOMPARE(shown(), QStringLiteral("word%1").arg(row + 1));
        QCOMPARE(m_sheet->title(), QStringLiteral("Detail book"));
        QCOMPARE(m_sheet->progressLabel()->text(),
                 QStringLiteral("<span style=\"color:red;\">%1</span><span> / 3</span>").arg(row + 1));
        m_sheet->setTextColor(QStringLiteral("blue"));
        QVERIFY(m_sheet->progressLabel()->text().startsWith(QStringLiteral("<span style=\"color:blue;\">")));
    }

    // The step buttons draw in the skin's icon colour, light on the dark
    // skin, and a disabled one is faint: the style's own disabled form pulls
    // a glyph towards white, which on a dark skin looks live.
    void stepIconsFollowTheSkin_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QColor>("glyph");
        QTest::newRow("light") << "default" << QColor(0x4b, 0x54, 0x63);
        QTest::newRow("dark") << "graphite" << QColor(0xc3, 0xc9, 0xd3);
    }
    void stepIconsFollowTheSkin()
    {
        QFETCH(QString, skin);
        QFETCH(QColor, glyph);
        // The page follows a change of skin made while it is up.
        QVERIFY(VokTest::selectShippedSkin(skin == "default" ? "graphite" : "default"));
        QVERIFY(VokTest::selectShippedSkin(skin));
        makeBook(*m_fixture, 3);
        openAt(Book, 0);
        for (int id : {DetailKrecordSheet::First, DetailKrecordSheet::Previous, DetailKrecordSheet::Next,
                       DetailKrecordSheet::Last}) {
            const QIcon icon = m_sheet->button(id)->icon();
            const QColor normal = strongestPixel(icon, QIcon::Normal);
            QVERIFY2(normal.alpha() > 200, qPrintable(QString::number(id)));
            QCOMPARE(normal.rgb(), glyph.rgb());
            QVERIFY2(strongestPixel(icon, QIcon::Disabled).alpha() < normal.alpha() / 2, qPrintable(QString::number(id)));
        }
    }

    // The card's buttons and notes panel keep off the page's edges.
    void theCardKeepsOffTheEdges()
    {
        QVERIFY(VokTest::selectShippedSkin());
        makeBook(*m_fixture, 3);
        openAt(Book, 0);
        auto* notebook = m_sheet->findChild<QPushButton*>(QStringLiteral("notebook"));
        QVERIFY(notebook);
        QTRY_VERIFY(notebook->isVisible());
        const QRect button(notebook->mapTo(m_sheet.get(), QPoint(0, 0)), notebook->size());
        QVERIFY2(button.right() < m_sheet->width() - 8, qPrintable(QString::number(button.right())));
    }

    // The keys page as the buttons do.
    void shortcuts()
    {
        makeBook(*m_fixture, 4);
        openAt(Book, 1);
        m_sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_sheet.get()));
        // Keys go to the focused widget of the window; the page's shortcuts
        // take them from there.
        m_sheet->setFocus();
        const QList<QPair<QKeySequence, int>> steps = {
            {QKeySequence(Qt::Key_Right), 2},
            {QKeySequence(Qt::CTRL | Qt::Key_End), 3},
            {QKeySequence(Qt::Key_Right), 3},
            {QKeySequence(Qt::Key_Left), 2},
            {QKeySequence(Qt::CTRL | Qt::Key_Home), 0},
            {QKeySequence(Qt::Key_Left), 0},
        };
        QSignalSpy played(m_sheet.get(), &DetailKrecordSheet::play);
        const QList<QToolButton*> buttons = m_sheet->findChildren<QToolButton*>();
        const auto released = [&buttons] {
            return std::none_of(buttons.begin(), buttons.end(), [](QToolButton* button) { return button->isDown(); });
        };
        for (const auto& step : steps) {
            QTest::keySequence(m_sheet.get(), step.first);
            // A button's shortcut presses it visibly: the click follows
            // when the button is let go.
            QTRY_COMPARE(m_sheet->currentIndex(), step.second);
            QTRY_VERIFY(released());
        }
        QTest::keyClick(m_sheet.get(), Qt::Key_Space);
        QTRY_COMPARE(played.count(), 1);
        QCOMPARE(played.first().first().toInt(), 0);
    }

    // One card per card type, refilled for every item of its type; another
    // type swaps the card at its place in the layout.
    void oneCardPerType()
    {
        makeBook(*m_fixture, 3, {3});
        openAt(Book, 0);
        QWidget* word = m_sheet->currentCard();
        QVERIFY(word);
        QCOMPARE(m_sheet->detailLayout()->itemAt(DetailKrecordSheet::CardPosition)->widget(), word);
        m_sheet->onCurrentChanged(DetailKrecordSheet::Next);
        QCOMPARE(m_sheet->currentCard(), word);
        QCOMPARE(m_sheet->cachedCardCount(), 1);
        QCOMPARE(static_cast<QuestionBase*>(word)->krecord.question, QStringLiteral("word2"));
        m_sheet->onCurrentChanged(DetailKrecordSheet::Next);
        QWidget* recite = m_sheet->currentCard();
        QVERIFY(recite && recite != word);
        QCOMPARE(m_sheet->cachedCardCount(), 2);
        QCOMPARE(m_sheet->detailLayout()->itemAt(DetailKrecordSheet::CardPosition)->widget(), recite);
        QVERIFY(word->isHidden());
        QVERIFY(recite->isVisible());
        m_sheet->onCurrentChanged(DetailKrecordSheet::First);
        QCOMPARE(m_sheet->currentCard(), word);
        QCOMPARE(m_sheet->cachedCardCount(), 2);
        QCOMPARE(m_sheet->detailLayout()->indexOf(recite), -1);
    }

    // The comments action of the card on show reaches the page once, with
    // the item on show, also after its card was swapped out and back.
    void commentsOfTheItemOnShow()
    {
        makeBook(*m_fixture, 3, {3});
        openAt(Book, 0);
        QSignalSpy comments(m_sheet.get(), &DetailKrecordSheet::commentsRequested);
        const QStringList steps = {QString(), "next", "next", "first"};
        const QStringList shown = {"word1", "word2", "word3", "word1"};
        for (int i = 0; i < steps.size(); ++i) {
            if (steps.at(i) == "next")
                m_sheet->onCurrentChanged(DetailKrecordSheet::Next);
            else if (steps.at(i) == "first")
                m_sheet->onCurrentChanged(DetailKrecordSheet::First);
            auto* card = qobject_cast<QuestionBase*>(m_sheet->currentCard());
            QVERIFY(card);
            QVERIFY(QMetaObject::invokeMethod(card, "onComments"));
            QCOMPARE(comments.count(), i + 1);
            QCOMPARE(comments.last().first().value<VokKrecord>().question, shown.at(i));
        }
    }

    // A kbase-wide list whose mems name an item not installed here (synced
    // from another computer): a click on a row opens that row's item, and the
    // count leaves the missing one out.
    void kbaseListWithAnItemNotHere()
    {
        makeBook(*m_fixture, 3);
        learn(*m_fixture, 1, 1600000100);
        learn(*m_fixture, 99, 1600000250);
        learn(*m_fixture, 3, 1600000200);
        learn(*m_fixture, 2, 1600000300);
        m_model->setSource(QString(), Words, -102, 0);
        QCOMPARE(m_model->rowCount(), 3);
        QCOMPARE(m_model->index(1, 1).data().toString(), QStringLiteral("word3"));
        m_sheet->showForModel(QString(), Words, -102, m_model->index(1, 1));
        QCOMPARE(shown(), QStringLiteral("word3"));
        QVERIFY2(m_sheet->progressLabel()->text().endsWith(QStringLiteral(">2</span><span> / 3</span>")),
                 qPrintable(m_sheet->progressLabel()->text()));
        m_sheet->onCurrentChanged(DetailKrecordSheet::Last);
        QCOMPARE(shown(), QStringLiteral("word1"));
        QCOMPARE(m_sheet->currentIndex(), 2);
    }

    // The followed list read again (a notebook sync) keeps the item on show
    // while the list still holds it.
    void aReloadKeepsTheItemOnShow()
    {
        makeBook(*m_fixture, 3);
        const QString notebook = m_fixture->addNotebookUser();
        m_model->setSource(Book, Words, VokKrecordModel::AllItems, 0);
        for (const VokKrecord& item : m_model->rows())
            QVERIFY(VokKrecords::instance()->addNote(item));
        openAt(notebook, 1);
        const QString before = shown();
        QSignalSpy back(m_sheet.get(), &VokSheet::goBack);
        m_model->onKrecordChanged(notebook);
        QCOMPARE(m_sheet->currentIndex(), 1);
        QCOMPARE(m_sheet->source()->count(), 3);
        QCOMPARE(shown(), before);
        QCOMPARE(back.count(), 0);
    }

    // A note removed from the followed notebook leaves the page: the item
    // that took its place shows, or the new last one; the last note gone
    // closes the page. The notebook lists the newest note first.
    void notesLeavingTheList_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("question");
        QTest::newRow("shown item: the next takes its place") << 3 << 1 << 1 << "word1";
        QTest::newRow("last item: the new last") << 3 << 2 << 1 << "word2";
        QTest::newRow("only item: the page closes") << 1 << 0 << -1 << QString();
    }
    void notesLeavingTheList()
    {
        QFETCH(int, notes);
        QFETCH(int, row);
        QFETCH(int, index);
        QFETCH(QString, question);
        makeBook(*m_fixture, 3);
        const QString notebook = m_fixture->addNotebookUser();
        m_model->setSource(Book, Words, VokKrecordModel::AllItems, 0);
        // A second apart: notes of one second have no order of their own,
        // and the wall clock could put a second between any two of them.
        FakeClock clock;
        for (const VokKrecord& item : m_model->rows().mid(0, notes)) {
            QVERIFY(VokKrecords::instance()->addNote(item));
            clock.advanceSecs(1);
        }
        openAt(notebook, row);
        QSignalSpy back(m_sheet.get(), &VokSheet::goBack);
        m_model->setData(m_model->index(row, 0), true, VokKrecordModel::CheckedRole);
        QCOMPARE(m_model->setNoteForChecked(false), 1);
        QCOMPARE(m_sheet->currentIndex(), index);
        if (index < 0) {
            QCOMPARE(back.count(), 1);
            QVERIFY(!m_sheet->isVisible());
            return;
        }
        QCOMPARE(back.count(), 0);
        QCOMPARE(m_sheet->source()->count(), notes - 1);
        QCOMPARE(shown(), question);
    }

    // Opened from the home page on an item deep in a long book whose ids
    // are still being read: the page shows that item at its place in book
    // order (plain items by ord, ties by id; in a pack without book order,
    // its rows' order) at once, and next and previous step to its
    // neighbours there, while the ids up to it are held back. Once they
    // come, the item keeps its place.
    void aBookOpensOnItsItemBeforeItsIdsAreRead_data()
    {
        QTest::addColumn<bool>("bookOrder");
        QTest::addColumn<QByteArray>("laterPages");
        QTest::newRow("book order") << true << QByteArray("(krecords.ord, krecords.id) >");
        QTest::newRow("rows' order") << false << QByteArray("krecords.rowid >");
    }
    void aBookOpensOnItsItemBeforeItsIdsAreRead()
    {
        QFETCH(bool, bookOrder);
        QFETCH(QByteArray, laterPages);
        const QString book = QStringLiteral("5c00000000000000000e0002");
        constexpr int Count = 450;
        QList<FixtureItem> items;
        QVector<QPair<QPair<int, int>, int>> plain;
        for (int i = 1; i <= Count; ++i) {
            FixtureItem item(QStringLiteral("item%1").arg(i), QStringLiteral("meaning %1").arg(i));
            // Ords out of the rows' order, several items sharing one.
            item.ord = (i * 37) % 101 + 1;
            item.decoration = i % 25 == 0 ? 1 : 0;
            items << item;
            if (!item.decoration)
                plain << qMakePair(qMakePair(bookOrder ? item.ord : i, i), i);
        }
        const QString pack = m_fixture->makePack(4, book, items, Words);
        if (!bookOrder) {
            for (const char* sql : {"DROP INDEX krecords_bkid_ord", "DROP INDEX krecords_bkid_decoration_ord",
                                    "ALTER TABLE krecords DROP COLUMN ord"})
                QVERIFY(m_fixture->exec(pack, QString::fromLatin1(sql)));
        }
        VokTest::closeFixtureFile(pack);
        m_fixture->addBook(book, QStringLiteral("Long book"), 4, Words);
        std::sort(plain.begin(), plain.end());
        QVector<int> order;
        for (const auto& entry : qAsConst(plain))
            order << entry.second;
        auto question = [&order](int place) { return QStringLiteral("item%1").arg(order.at(place)); };
        const int place = 300;

        // Every page past the first waits: the loader's thread opens its
        // connection anew, under the hold's watch.
        VokLearnLoader::destroyInstance();
        VokTest::StatementHold hold(laterPages, 0);
        m_sheet->showForBook(book, order.at(place));
        VokKrecordSource* source = m_sheet->source();
        QCOMPARE(m_sheet->currentIndex(), place);
        QCOMPARE(shown(), question(place));
        QVERIFY2(m_sheet->progressLabel()->text().contains(QStringLiteral(">%1</span>").arg(place + 1)),
                 qPrintable(m_sheet->progressLabel()->text()));
        QVERIFY(m_sheet->button(DetailKrecordSheet::Next)->isEnabled());
        const struct
        {
            int button;
            int place;
        } steps[] = {{DetailKrecordSheet::Next, place + 1},     {DetailKrecordSheet::Next, place + 2},
                     {DetailKrecordSheet::Previous, place + 1}, {DetailKrecordSheet::Previous, place},
                     {DetailKrecordSheet::Previous, place - 1}, {DetailKrecordSheet::Previous, place - 2}};
        for (const auto& step : steps) {
            m_sheet->onCurrentChanged(step.button);
            QCOMPARE(m_sheet->currentIndex(), step.place);
            QCOMPARE(shown(), question(step.place));
        }
        QVERIFY(!source->idsComplete());

        hold.release();
        QTRY_VERIFY(source->idsComplete());
        QCOMPARE(source->count(), order.size());
        QCOMPARE(m_sheet->currentIndex(), place - 2);
        QCOMPARE(shown(), question(place - 2));
        QVERIFY(m_sheet->progressLabel()->text().endsWith(QStringLiteral(" / %1</span>").arg(order.size())));
        m_sheet->onCurrentChanged(DetailKrecordSheet::Next);
        QCOMPARE(shown(), question(place - 1));
        m_sheet->onCurrentChanged(DetailKrecordSheet::First);
        QCOMPARE(shown(), question(0));
    }
};

VOK_TEST_MAIN(TestDetailKrecordSheet)
#include "tst_detailkrecordsheet.moc"
