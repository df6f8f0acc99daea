// The item list page as a user drives it: the learn button's text, the kbase
// bar, the rank icon's square, the check boxes (pressed and released on and
// off them), the batch button and its Unselect All, the 99-check message,
// removing a note from the notebook, a batch add near the notebook's limit,
// and how rows are drawn.

#include <memory>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "dictdelegate.h"
#include "figurefixture.h"
#include "fixturedata.h"
#include "krecordsheet.h"
#include "krecordsheetdelegate.h"
#include "learnfixture.h"
#include "mainwindow.h"
#include "messageboxanswer.h"
#include "tovmessagebox.h"
#include "tovtipwidget.h"
#include "vokkrecordmodel.h"
#include "vokkrecords.h"
#include "vokkrecordview.h"
#include "vokremindercontroller.h"
#include "vokstatwidget.h"
#include "voktableview.h"
#include "voktest.h"
#include "windowfixture.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

namespace {
const QString Book = QStringLiteral("5c00000000000000000d0001");
constexpr int Words = 21;
const QColor Grid(255, 0, 0);

void makeBook(DataFixture& fixture, int count)
{
    QList<FixtureItem> items;
    for (int i = 1; i <= count; ++i)
        items << FixtureItem(QStringLiteral("word%1").arg(i), QStringLiteral("meaning %1").arg(i));
    fixture.makePack(3, Book, items, Words);
    VokTest::closeFixtureFile(fixture.packsDir() + "/pack_3.rdb");
    fixture.addBook(Book, QStringLiteral("List book"), 3, Words);
}

QAction* action(int code)
{
    auto* made = new QAction(QStringLiteral("code %1").arg(code));
    made->setData(code);
    return made;
}

TovMessageBox* shownBox()
{
    const QList<TovMessageBox*> boxes = VokTest::visibleWindows<TovMessageBox>();
    return boxes.isEmpty() ? nullptr : boxes.first();
}
} // namespace

class TestKrecordSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<KrecordSheet> m_sheet;

    VokKrecordView* view() { return m_sheet->view(); }
    VokTableView* table() { return view()->table(); }
    VokKrecordModel* model() { return view()->model(); }

    // Opens a list and waits for its first page.
    void open(const QString& bookId, int rank = VokKrecordModel::AllItems, int rows = 1)
    {
        m_sheet->start(bookId, Words, rank, 0);
        QTRY_VERIFY(model() && model()->rowCount() >= rows);
    }

    // The centre of a row's check box, as the delegate places it.
    QPoint checkBoxAt(int row)
    {
        const QModelIndex index = model()->index(row, 0);
        return table()->krecordDelegate()->iconRect(index, table()->visualRect(index), table()->font()).center();
    }

    void click(const QPoint& pressAt, const QPoint& releaseAt)
    {
        QWidget* viewport = table()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, pressAt);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, releaseAt);
    }

private slots:
    void initTestCase() { VokKrecord::registerMetaTypes(); }

    void init()
    {
        m_fixture = std::make_unique<DataFixture>();
        VokTest::freshReminder();
        m_fixture->addKbase(Words, 1, 1);
        makeBook(*m_fixture, 5);
        m_sheet = std::make_unique<KrecordSheet>();
        m_sheet->resize(900, 600);
        m_sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
    }
    void cleanup()
    {
        for (TovMessageBox* box : VokTest::visibleWindows<TovMessageBox>())
            box->close();
        m_sheet.reset();
        m_fixture.reset();
    }

    // Learn for items not learned yet, Review for learned ones; the kbase
    // bar only over a kbase-wide list.
    void learnTextAndKbaseBar_data()
    {
        QTest::addColumn<bool>("kbaseList");
        QTest::addColumn<int>("rank");
        QTest::addColumn<QString>("text");
        QTest::newRow("book, all items") << false << -100 << "Learn";
        QTest::newRow("kbase, all items") << true << -100 << "Review";
        QTest::newRow("book, never learned") << false << -101 << "Learn";
        QTest::newRow("book, to be remembered") << false << 0 << "Learn";
        QTest::newRow("book, a rank") << false << 3 << "Review";
        QTest::newRow("kbase, learned") << true << -102 << "Review";
    }
    void learnTextAndKbaseBar()
    {
        QFETCH(bool, kbaseList);
        QFETCH(int, rank);
        QFETCH(QString, text);
        m_sheet->start(kbaseList ? QString() : Book, Words, rank, 0);
        QCOMPARE(view()->learnButton()->text(), text);
        QCOMPARE(view()->kbaseBar()->isVisible(), kbaseList);
        QCOMPARE(m_sheet->title(), kbaseList ? QStringLiteral("book items") : QStringLiteral("List book"));
    }

    // Only a click inside the rank icon's 16 x 16 square opens the menu.
    void rankSquare_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("opens");
        // Around the icon's centre as drawn.
        QTest::newRow("centre") << QPoint(0, 0) << true;
        QTest::newRow("just inside") << QPoint(7, 7) << true;
        QTest::newRow("just outside") << QPoint(9, 0) << false;
        QTest::newRow("cell corner") << QPoint(-20, -20) << false;
    }
    void rankSquare()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, opens);
        open(Book);
        QMenu* menu = DictDelegate::instance()->menu(Words);
        QVERIFY(menu);
        menu->hide();
        const QRect cell = table()->visualRect(model()->index(1, 2));
        QVERIFY(!table()->verticalScrollBar()->isVisible());
        const QPoint centre = KrecordSheetDelegate::rankIconRect(cell, table()).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, centre + offset);
        QCOMPARE(menu->isVisible(), opens);
        if (opens)
            QCOMPARE(table()->currentIndex().row(), 1);
        menu->hide();
    }

    // On a low page (a small screen, a large scale) the rank chart scrolls
    // and every rank stays in reach; on a roomy one it shows whole, without
    // a scroll bar.
    void theRankChartKeepsEveryRankInReach_data()
    {
        QTest::addColumn<QSize>("pageSize");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("roomy") << QSize(900, 700) << false;
        QTest::newRow("1280x800 at 2x") << QSize(640, 352) << true;
        QTest::newRow("1366x768 at 1.5x") << QSize(911, 464) << true;
    }
    void theRankChartKeepsEveryRankInReach()
    {
        QFETCH(QSize, pageSize);
        QFETCH(bool, scrolls);
        open(Book);
        m_sheet->resize(pageSize);
        VokStatWidget* chart = view()->statWidget();
        QTRY_COMPARE(m_sheet->size(), pageSize);
        QCoreApplication::processEvents();
        int lastRowBottom = 0;
        const QMap<int, QRect> rows = chart->rowRects();
        for (auto row = rows.constBegin(); row != rows.constEnd(); ++row) {
            if (chart->rowPainted(row.key()))
                lastRowBottom = qMax(lastRowBottom, row.value().bottom() + 1);
        }
        QVERIFY(lastRowBottom > 0);
        QVERIFY2(chart->height() >= lastRowBottom,
                 qPrintable(QStringLiteral("%1 < %2").arg(chart->height()).arg(lastRowBottom)));
        auto* scroll = view()->findChild<QScrollArea*>(QStringLiteral("statScroll"));
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
    }

    // The kbase's one rank menu also serves the learn page and the cards:
    // showing it for a row or for the batch keeps their connections, and a
    // choice reaches the row or the batch, whichever showed the menu last.
    void theSharedRankMenuKeepsItsOtherListeners()
    {
        open(Book);
        QMenu* menu = DictDelegate::instance()->menu(Words);
        QVERIFY(menu);
        menu->hide();
        int heardElsewhere = 0;
        const QMetaObject::Connection other =
            connect(menu, &QMenu::triggered, this, [&heardElsewhere] { ++heardElsewhere; });
        const auto disconnectOther = qScopeGuard([&] { disconnect(other); });
        QAction* unselect = nullptr;
        QAction* secondRank = nullptr;
        for (QAction* entry : menu->actions()) {
            if (entry->data().toInt() == -6)
                unselect = entry;
            else if (!entry->isSeparator() && entry->data().toInt() >= 1 && !secondRank)
                secondRank = entry;
        }
        QVERIFY(unselect && secondRank);

        // The batch: Unselect All clears the checks.
        click(checkBoxAt(0), checkBoxAt(0));
        QCOMPARE(model()->checkedCount(), 1);
        emit menu->aboutToShow();
        unselect->trigger();
        QCOMPARE(model()->checkedCount(), 0);
        QCOMPARE(heardElsewhere, 1);

        // A row: the rank icon's menu marks that row.
        const QRect cell = table()->visualRect(model()->index(1, 2));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          KrecordSheetDelegate::rankIconRect(cell, table()).center());
        QVERIFY(menu->isVisible());
        menu->hide();
        secondRank->trigger();
        QCOMPARE(heardElsewhere, 2);
        QVERIFY(view()->property("rankChanged").toBool());
    }

    // A check flips only when the press and the release are both on the
    // check box; a press on the box released elsewhere keeps the check.
    void checkBoxPressAndRelease_data()
    {
        QTest::addColumn<bool>("pressOnBox");
        QTest::addColumn<bool>("releaseOnBox");
        QTest::addColumn<bool>("checked");
        QTest::newRow("press and release on the box") << true << true << true;
        QTest::newRow("released outside") << true << false << false;
        QTest::newRow("pressed outside") << false << true << false;
    }
    void checkBoxPressAndRelease()
    {
        QFETCH(bool, pressOnBox);
        QFETCH(bool, releaseOnBox);
        QFETCH(bool, checked);
        open(Book);
        const QPoint box = checkBoxAt(2);
        const QPoint away = table()->visualRect(model()->index(2, 0)).topLeft() + QPoint(1, 1);
        QSignalSpy opened(view(), &VokKrecordView::enterKrecordItem);
        click(pressOnBox ? box : away, releaseOnBox ? box : away);
        QCOMPARE(model()->index(2, 0).data(VokKrecordModel::CheckedRole).toBool(), checked);
        QCOMPARE(view()->batchButton()->text(), checked ? QStringLiteral("Mark 1 items") : QStringLiteral("Batch mark as"));
        // A click on the box is no click on the row.
        if (checked)
            QCOMPARE(opened.count(), 0);
    }

    // The batch button counts the checks; Unselect All clears them.
    void unselectAll()
    {
        open(Book);
        for (int row : {0, 1, 3})
            click(checkBoxAt(row), checkBoxAt(row));
        QCOMPARE(model()->checkedCount(), 3);
        QCOMPARE(view()->batchButton()->text(), QStringLiteral("Mark 3 items"));
        QVERIFY(view()->batchButton()->isEnabled());
        std::unique_ptr<QAction> unselect(action(-6));
        view()->onBatchMarkAsTriggered(unselect.get());
        QCOMPARE(model()->checkedCount(), 0);
        QCOMPARE(view()->batchButton()->text(), QStringLiteral("Batch mark as"));
        for (int row = 0; row < model()->rowCount(); ++row)
            QVERIFY(!model()->index(row, 0).data(VokKrecordModel::CheckedRole).isValid());
    }

    // The 100th check is refused with a message.
    void checkCapMessage()
    {
        makeBook(*m_fixture, 120);
        open(Book, VokKrecordModel::AllItems, 100);
        for (int row = 0; row < 99; ++row)
            model()->setData(model()->index(row, 0), true, VokKrecordModel::CheckedRole);
        QVERIFY(!shownBox());
        model()->setData(model()->index(99, 0), true, VokKrecordModel::CheckedRole);
        TovMessageBox* box = shownBox();
        QVERIFY(box);
        bool found = false;
        for (QLabel* label : box->findChildren<QLabel*>())
            found = found || label->text() == QStringLiteral("Max check count is 99.");
        QVERIFY(found);
        QCOMPARE(model()->checkedCount(), 99);
    }

    // Removing one note from the notebook's rank menu takes its row out
    // without reading the list again; elsewhere the list stays.
    void removeFromNotebook()
    {
        const QString notebook = m_fixture->addNotebookUser();
        open(Book);
        for (const VokKrecord& row : model()->rows().mid(0, 3))
            QVERIFY(VokKrecords::instance()->addNote(row));
        open(notebook, VokKrecordModel::AllItems, 3);
        QCOMPARE(model()->rowCount(), 3);
        const QString removed = model()->rows().at(1)._id;
        table()->setCurrentIndex(model()->index(1, 1));
        QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
        std::unique_ptr<QAction> remove(action(-4));
        view()->onMenuTriggered(remove.get());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(model()->rowCount(), 2);
        QVERIFY(!VokKrecords::instance()->isNoteExists(removed));
        QVERIFY(!model()->property("skipKrecordChanged").toBool());
        for (const VokKrecord& row : model()->rows())
            QVERIFY(row._id != removed);
    }

    // A batch add near the notebook's limit, in the program's window: the
    // tip only when a row was really added (rows that are notes already
    // count for nothing), and the limit said once when it held rows back.
    void aBatchAddNearTheNotebooksLimit_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("added");
        QTest::newRow("1,990 notes: all four added") << 1990 << 4;
        QTest::newRow("1,997 notes: three of four added") << 1997 << 3;
        QTest::newRow("2,000 notes: none added") << 2000 << 0;
    }
    void aBatchAddNearTheNotebooksLimit()
    {
        QFETCH(int, notes);
        QFETCH(int, added);
        const QString limitText = QStringLiteral("Can not add note, because count exceed 2000.");
        const QString notebook = m_fixture->addNotebookUser();
        makeBook(*m_fixture, 6);
        MainWindow* window = VokTest::openMainWindow(QRect(0, 0, 900, 640));
        auto closeWindow = qScopeGuard([&window] {
            TovTipWidget::destroyInstance();
            VokTest::closeMainWindow(window);
        });
        // The tip shows over this window.
        TovTipWidget::destroyInstance();
        window->onShowKrecord(Book);
        KrecordSheet* sheet = window->krecordSheet();
        QVERIFY(sheet->isVisible());
        QTRY_VERIFY(sheet->view()->model() && sheet->view()->model()->rowCount() == 6);
        VokKrecordModel* list = sheet->view()->model();
        // The first two rows are notes already; other notes fill the notebook
        // up to `notes`.
        for (int row : {0, 1})
            QVERIFY(VokKrecords::instance()->addNote(list->rows().at(row)));
        const QString file = m_fixture->dataDir() + "/pack_" + notebook + ".rdb";
        m_fixture->exec(file,
                        QStringLiteral("with recursive n(i) as (select 3 union all select i + 1 from n where i < ?) "
                                       "insert into krecords (id, _id, link_id, ref_id, kbiid, del, ts, sync) "
                                       "select i, 'n' || i, 'l' || i, 'r' || i, 21, 0, 1, 1 from n"),
                        {notes});
        VokTest::closeFixtureFile(file);
        for (int row = 0; row < 6; ++row)
            list->setData(list->index(row, 0), true, VokKrecordModel::CheckedRole);

        std::unique_ptr<QAction> add(action(-3));
        sheet->view()->onBatchMarkAsTriggered(add.get());
        QCOMPARE(m_fixture->scalar(file, QStringLiteral("select count(*) from krecords where del = 0")).toInt(),
                 notes + added);
        VokTest::closeFixtureFile(file);
        const bool heldBack = added < 4;
        QCOMPARE(VokTest::visibleMessageBoxTexts().count(limitText), heldBack ? 1 : 0);
        TovTipWidget* tip = TovTipWidget::instance();
        QCOMPARE(tip->isVisible(), added > 0);
        if (added > 0)
            QCOMPARE(tip->titleLabel()->text(), QStringLiteral("added to notebook."));
    }

    // Adds to a notebook that cannot be written, from a row's menu or for
    // the checked rows, in the program's window: the box says nothing was
    // added, no tip says otherwise, and a batch keeps none of its rows.
    void addsThatCannotBeWrittenSaySo_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("a row") << false;
        QTest::newRow("the checked rows") << true;
    }
    void addsThatCannotBeWrittenSaySo()
    {
        QFETCH(bool, batch);
        const QString notebook = m_fixture->addNotebookUser();
        makeBook(*m_fixture, 4);
        MainWindow* window = VokTest::openMainWindow(QRect(0, 0, 900, 640));
        auto closeWindow = qScopeGuard([&window] {
            TovTipWidget::destroyInstance();
            VokTest::closeMainWindow(window);
        });
        TovTipWidget::destroyInstance();
        window->onShowKrecord(Book);
        KrecordSheet* sheet = window->krecordSheet();
        QTRY_VERIFY(sheet->view()->model() && sheet->view()->model()->rowCount() == 4);
        VokKrecordModel* list = sheet->view()->model();
        // The first row is a note already; the last cannot be written, after
        // the two before it were in a batch.
        QVERIFY(VokKrecords::instance()->addNote(list->rows().at(0)));
        const QString file = m_fixture->dataDir() + "/pack_" + notebook + ".rdb";
        QVERIFY(m_fixture->exec(file, QStringLiteral("create trigger refused before insert on krecords when "
                                                     "new.link_id = '%1' begin select raise(abort, 'refused'); end")
                                          .arg(list->rows().at(3)._id)));
        VokTest::closeFixtureFile(file);

        std::unique_ptr<QAction> add(action(-3));
        if (batch) {
            for (int row = 0; row < 4; ++row)
                list->setData(list->index(row, 0), true, VokKrecordModel::CheckedRole);
            sheet->view()->onBatchMarkAsTriggered(add.get());
        } else {
            sheet->view()->table()->setCurrentIndex(list->index(3, 1));
            sheet->view()->onMenuTriggered(add.get());
        }
        const QString told = QCoreApplication::translate(
            "MainSheet", "Nothing was added to the notebook: it could not be saved on this computer.");
        QCOMPARE(VokTest::visibleMessageBoxTexts().count(told), 1);
        QVERIFY(!TovTipWidget::instance()->isVisible());
        QCOMPARE(m_fixture->scalar(file, "select count(*) from krecords where del = 0").toInt(), 1);
        VokTest::closeFixtureFile(file);
    }

    // A word's last line stays inside its row however tall the font's lines
    // are: the row heights are fixed per font level.
    void theLastLineStaysInsideItsRow()
    {
        open(Book);
        const QModelIndex index = model()->index(0, VokKrecordModel::ItemColumn);
        const int height = index.data(Qt::SizeHintRole).toSize().height();
        QStyleOptionViewItem option;
        option.initFrom(table());
        option.widget = table();
        option.font = table()->font();
        // Lines taller than the row was made for.
        option.font.setPixelSize(20);
        option.rect = QRect(0, 0, 300, height);
        QImage image(300, height + 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        table()->krecordDelegate()->paint(&painter, option, index);
        painter.end();
        for (int y = height; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(qAlpha(image.pixel(x, y)) == 0, qPrintable(QStringLiteral("painted at %1,%2").arg(x).arg(y)));
        }
    }

    // The grid: no line over the first row, a line under the last one.
    void gridLines()
    {
        view()->setBorderLineColor(Grid);
        open(Book, VokKrecordModel::AllItems, 5);
        const QImage image = table()->viewport()->grab().toImage();
        const QRect first = table()->visualRect(model()->index(0, 1));
        const QRect last = table()->visualRect(model()->index(4, 1));
        const int x = first.center().x();
        QVERIFY(image.pixelColor(x, first.top()) != Grid);
        QCOMPARE(image.pixelColor(x, last.bottom()), Grid);
        QCOMPARE(image.pixelColor(x, last.top()), Grid);
    }
};

VOK_TEST_MAIN_APP(TestKrecordSheet)
#include "tst_krecordsheet.moc"
