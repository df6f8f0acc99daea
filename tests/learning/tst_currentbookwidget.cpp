#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QtTest>

#include "apppref.h"
#include "currentbookwidget.h"
#include "figurefixture.h"
#include "fixturedata.h"
#include "learnprogressbar.h"
#include "tovlabel.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdatasynccontroller.h"
#include "vokkalvo.h"
#include "vokremindercontroller.h"
#include "voktest.h"
#include "vokworkerregistry.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

namespace {
using Counts = QMap<int, int>;
const QString Chosen = QStringLiteral("5c00000000000000000b00c1");
const QString Other = QStringLiteral("5c00000000000000000b00c2");
const QString Default = QStringLiteral("5c00000000000000000b00d1");
const QString Prompt = QStringLiteral("Click here to choose a book");

// Two books of the demo kbase and a default book of the edition; the
// chosen one has ten distinct items.
void books(DataFixture& fixture, const QString& defaultBook = Default)
{
    // The settings store outlives a test: nobody has chosen a book yet.
    AppPref::instance()->setCurrentBookId(QString());
    const QList<FixtureItem> items{FixtureItem("one", "1"), FixtureItem("two", "2")};
    fixture.makePack(3, Chosen, items);
    fixture.addBook(Chosen, "Chosen book", 3);
    fixture.makePack(4, Other, items);
    fixture.addBook(Other, "Other book", 4);
    fixture.makePack(5, Default, items);
    fixture.addBook(Default, "Default book", 5);
    fixture.exec(fixture.booksFile(), "update books set count = 10 where _id = ?", {Chosen});
    fixture.exec(fixture.coreFile(), "update kalvo set jsondata = ?",
                 {QStringLiteral("{\"def_bkid\":\"%1\"}").arg(defaultBook)});
    VokKalvo::destroyInstance();
    VokBooks::destroyInstance();
}

} // namespace

// The current-book panel: which book it shows, its percentages, the prompt
// that alternates with the default book, and the signals of its clicks.
class TestCurrentBookWidget : public QObject
{
    Q_OBJECT

    VokReminderController* reminder() { return VokReminderController::instance(); }
    QPair<int, int> bar(CurrentBookWidget& panel)
    {
        return {panel.progressBar()->outerValue(), panel.progressBar()->innerValue()};
    }

private slots:
    void init() { VokTest::freshReminder(); }
    void cleanup() { VokReminderController::destroyInstance(); }

    void percentages_data()
    {
        QTest::addColumn<Counts>("values");
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("inner");
        // Ten distinct items.
        QTest::newRow("studied and mastered shares")
            << Counts{{-100, 10}, {-101, 1}, {0, 3}, {1, 2}, {3, 1}, {4, 1}, {5, 1}, {-1, 1}, {-2, 2}}
            << 60 << 30;
        QTest::newRow("more than the book holds shows 100")
            << Counts{{1, 8}, {4, 6}, {5, 9}} << 100 << 100;
        QTest::newRow("nothing studied") << Counts{{-100, 10}, {-101, 10}} << 0 << 0;
    }
    void percentages()
    {
        QFETCH(Counts, values);
        QFETCH(int, outer);
        QFETCH(int, inner);
        DataFixture fixture;
        books(fixture);
        AppPref::instance()->setCurrentBookId(Chosen);
        CurrentBookWidget panel;
        QCOMPARE(panel.bookNameLabel()->text(), QString("Chosen book"));
        QCOMPARE(bar(panel), qMakePair(0, 0));
        panel.onBookRankCounts(Chosen, VokTest::rankCounts(values));
        QCOMPARE(bar(panel), qMakePair(outer, inner));
        // Counts of another book are not this panel's.
        panel.onBookRankCounts(Other, VokTest::rankCounts({{1, 1}}));
        QCOMPARE(bar(panel), qMakePair(outer, inner));
    }

    void aBookWithoutItemsShowsNothing()
    {
        DataFixture fixture;
        books(fixture);
        AppPref::instance()->setCurrentBookId(Other);
        CurrentBookWidget panel;
        panel.onBookRankCounts(Other, VokTest::rankCounts({{-100, 0}, {1, 3}, {5, 2}}));
        QCOMPARE(bar(panel), qMakePair(0, 0));
        // Without a stored count the thread's count of the book's items is the total.
        panel.onBookRankCounts(Other, VokTest::rankCounts({{-100, 4}, {1, 3}, {5, 1}}));
        QCOMPARE(bar(panel), qMakePair(100, 25));
    }

    void theBookIsCountedOffTheGuiThread()
    {
        DataFixture fixture;
        books(fixture);
        AppPref::instance()->setCurrentBookId(Chosen);
        CurrentBookWidget panel;
        QVERIFY(!reminder()->isIdle());
        // After a sync the panel reads its book again and asks once more.
        VokReminderController::destroyInstance();
        emit VokDataSyncController::instance()->syncEnded();
        QVERIFY(!reminder()->isIdle());
    }

    void aBookThatIsGoneIsForgottenQuietly()
    {
        DataFixture fixture;
        books(fixture, QString());
        AppPref* pref = AppPref::instance();
        pref->setCurrentBookId(QStringLiteral("5c0000000000000000000bad"));
        QSignalSpy changed(pref, &AppPref::currentBookChanged);
        CurrentBookWidget panel;
        QCOMPARE(panel.bookNameLabel()->text(), Prompt);
        QCOMPARE(changed.count(), 0);
        QVERIFY(pref->value("current_book_id" + pref->currentUserId()).toString().isEmpty());
        QVERIFY(!panel.isAlternating());
        // No book, no counts asked for, and the cover opens nothing.
        QVERIFY(reminder()->isIdle());
        QSignalSpy stat(&panel, &CurrentBookWidget::showStatBar);
        panel.coverButton()->click();
        QCOMPARE(stat.count(), 0);
    }

    // A chosen book that cannot be read at the moment (the catalogue is not
    // open, or its read fails) is not a book gone: the panel shows the
    // prompt and keeps the user's choice, and shows the book again once the
    // catalogue can be read.
    void aBookThatCannotBeReadNowIsKept_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("the catalogue is not open") << true;
        QTest::newRow("the read fails") << false;
    }
    void aBookThatCannotBeReadNowIsKept()
    {
        QFETCH(bool, closed);
        DataFixture fixture;
        books(fixture);
        AppPref* pref = AppPref::instance();
        pref->setCurrentBookId(Chosen);
        CurrentBookWidget panel;
        QCOMPARE(panel.bookNameLabel()->text(), QString("Chosen book"));
        QSqlDatabase catalogue = VokDatabase::instance()->connection(QStringLiteral("books"));
        if (closed)
            catalogue.close();
        else
            QVERIFY(fixture.exec(fixture.booksFile(), "alter table books rename to books_away"));
        // A sync put a catalogue in place that cannot be read.
        VokBooks::instance()->booksReplaced();
        QSignalSpy changed(pref, &AppPref::currentBookChanged);
        emit VokDataSyncController::instance()->syncEnded();
        QCOMPARE(panel.bookNameLabel()->text(), Prompt);
        QCOMPARE(pref->value("current_book_id" + pref->currentUserId()).toString(), Chosen);
        QCOMPARE(pref->currentBookId(), Chosen);
        QCOMPARE(changed.count(), 0);
        if (closed)
            QVERIFY(catalogue.open());
        else
            QVERIFY(fixture.exec(fixture.booksFile(), "alter table books_away rename to books"));
        emit VokDataSyncController::instance()->syncEnded();
        QCOMPARE(panel.bookNameLabel()->text(), QString("Chosen book"));
        QVERIFY(!panel.isAlternating());
    }

    // The home page is built before anyone signs in, when only the reference
    // file is open: the edition's book cannot be read yet, which is neither
    // an error nor a book gone, so nothing is logged (no failed read, no
    // write of a forgotten book).
    void nothingIsReadOrForgottenBeforeSignIn()
    {
        DataFixture fixture(DataFixture::defaultUid(), false);
        VokTest::UserTables tables;
        VokFrameworkHost::ScopedInstall installed(&tables);
        VokDatabase::instance()->ensureCoreFile();
        fixture.exec(fixture.coreFile(), "update kalvo set jsondata = ?",
                     {QStringLiteral("{\"def_bkid\":\"%1\"}").arg(Default)});
        VokKalvo::destroyInstance();
        AppPref* pref = AppPref::instance();
        QCOMPARE(pref->currentBookId(), Default);
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
        {
            CurrentBookWidget panel;
            QCOMPARE(panel.bookNameLabel()->text(), Prompt);
        }
        qInstallMessageHandler(previous);
        QVERIFY2(logged.isEmpty(), qPrintable(logged.join('\n')));
    }

    void theDefaultBookAlternatesWithThePrompt()
    {
        DataFixture fixture;
        books(fixture);
        CurrentBookWidget panel;
        QVERIFY(AppPref::instance()->isCurrentBookUnset());
        QCOMPARE(panel.bookNameLabel()->text(), QString("Default book"));
        QVERIFY(panel.isAlternating());
        QVERIFY(panel.bookNameLabel()->property("show_book").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(panel.bookNameLabel()->text(), Prompt, 4000);
        QVERIFY(!panel.bookNameLabel()->property("show_book").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(panel.bookNameLabel()->text(), QString("Default book"), 4000);
        // A book the user chooses ends it.
        AppPref::instance()->setCurrentBookId(Chosen);
        panel.onCurrentBookChanged();
        QVERIFY(!panel.isAlternating());
        QCOMPARE(panel.bookNameLabel()->text(), QString("Chosen book"));
    }

    void aLongNameIsCutShortAboveTheBar()
    {
        DataFixture fixture;
        books(fixture);
        const QString name = QStringLiteral("Essential Words of Everyday Business English Conversation");
        fixture.exec(fixture.booksFile(), "update books set name = ? where _id = ?", {name, Chosen});
        VokBooks::destroyInstance();
        AppPref::instance()->setCurrentBookId(Chosen);
        CurrentBookWidget panel;
        panel.resize(300, 51);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        Tovlabel* label = panel.bookNameLabel();
        // One line, within the label and above the bar; the panel kept its width.
        QCOMPARE(panel.nameText(), name);
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        QVERIFY(label->geometry().bottom() < panel.progressBar()->geometry().top());
        QCOMPARE(panel.width(), 300);
        // Room enough shows it whole again.
        panel.resize(label->fontMetrics().horizontalAdvance(name) + 400, 51);
        QTRY_COMPARE(label->text(), name);
    }

    void clicksBecomeSignals()
    {
        DataFixture fixture;
        books(fixture);
        AppPref::instance()->setCurrentBookId(Chosen);
        CurrentBookWidget panel;
        QSignalSpy sheet(&panel, &CurrentBookWidget::showBookSheet);
        QSignalSpy stat(&panel, &CurrentBookWidget::showStatBar);
        QSignalSpy learn(&panel, &CurrentBookWidget::learnClicked);
        QTest::mouseClick(panel.bookNameLabel(), Qt::LeftButton);
        QTest::mouseClick(panel.progressBar(), Qt::LeftButton);
        panel.coverButton()->click();
        panel.learnButton()->click();
        QCOMPARE(sheet.count(), 1);
        QCOMPARE(stat.count(), 2);
        QCOMPARE(stat.at(0).at(0).toString(), Chosen);
        QCOMPARE(learn.count(), 1);
        QCOMPARE(panel.learnButton()->text(), QString("Learn"));
        QCOMPARE(panel.progressBar()->objectName(), QString("currentBookProgress"));
        panel.setLearnButton("Select Book", QString());
        QCOMPARE(panel.learnButton()->text(), QString("Select Book"));
    }

    void theSimplifiedEditionOnlyOpensTheBook()
    {
        DataFixture fixture(DataFixture::defaultUid(), true, QString(), &VokTest::simplifiedEdition);
        QVERIFY(AppPref::instance()->isSimplifiedApp());
        books(fixture);
        AppPref::instance()->setCurrentBookId(Chosen);
        CurrentBookWidget panel;
        QSignalSpy sheet(&panel, &CurrentBookWidget::showBookSheet);
        QSignalSpy stat(&panel, &CurrentBookWidget::showStatBar);
        QSignalSpy book(&panel, &CurrentBookWidget::showBook);
        QTest::mouseClick(panel.bookNameLabel(), Qt::LeftButton);
        QTest::mouseClick(panel.progressBar(), Qt::LeftButton);
        panel.coverButton()->click();
        QCOMPARE(sheet.count(), 0);
        QCOMPARE(stat.count(), 0);
        QCOMPARE(book.count(), 1);
        QCOMPARE(panel.bookNameLabel()->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(panel.progressBar()->cursor().shape(), Qt::ArrowCursor);
    }

    void progressBarSegments_data()
    {
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("inner");
        QTest::addColumn<int>("innerWidth");
        QTest::addColumn<int>("outerWidth");
        // A bar 208 wide: the track ends 8 pixels early and the fill area
        // inside its frame is 195 pixels.
        QTest::newRow("both 0: the empty track") << 0 << 0 << 0 << 0;
        QTest::newRow("both 100: the dark segment fills it") << 100 << 100 << 195 << 0;
        QTest::newRow("both 50: dark only, a pixel short of half") << 50 << 50 << 96 << 0;
        QTest::newRow("outer below inner: dark only") << 20 << 50 << 96 << 0;
        QTest::newRow("studied 75, mastered 25") << 75 << 25 << 47 << 97;
    }
    void progressBarSegments()
    {
        QFETCH(int, outer);
        QFETCH(int, inner);
        QFETCH(int, innerWidth);
        QFETCH(int, outerWidth);
        LearnProgressBar bar;
        bar.resize(208, 10);
        bar.setValues(outer, inner);
        QCOMPARE(bar.innerSegment().width(), innerWidth);
        QCOMPARE(bar.outerSegment().width(), outerWidth);
        if (outerWidth > 0)
            QCOMPARE(bar.outerSegment().left(), bar.innerSegment().left() + 195 * inner / 100);
    }

    void progressBarColours()
    {
        LearnProgressBar bar;
        QCOMPARE(bar.property("progressFrameColor").toString(), QString("123,136,95,255"));
        bar.setProperty("progressRectColor", QStringLiteral("1,2,3,4"));
        QCOMPARE(bar.property("progressRectColor").toString(), QString("1,2,3,4"));
        bar.setProperty("progressRectColor", QStringLiteral("9,9"));
        bar.setProperty("progressFrameColor", QString());
        QCOMPARE(bar.property("progressRectColor").toString(), QString("1,2,3,4"));
        QCOMPARE(bar.property("progressFrameColor").toString(), QString("123,136,95,255"));
    }

    // The empty track takes the skin's base colour (white unless a skin
    // says otherwise): a white track on a dark panel reads as a full bar.
    void emptyTrackPaintsInTheBaseColour_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QColor>("painted");
        QTest::newRow("default") << QString() << QColor(255, 255, 255);
        QTest::newRow("dark skin") << "37,41,48,255" << QColor(37, 41, 48);
    }
    void emptyTrackPaintsInTheBaseColour()
    {
        QFETCH(QString, base);
        QFETCH(QColor, painted);
        LearnProgressBar bar;
        bar.resize(208, 10);
        bar.setProperty("progressBaseColor", base);
        bar.setValues(0, 0);
        const QImage image = bar.grab().toImage();
        QCOMPARE(image.pixelColor(100, 5), painted);
    }
};

VOK_TEST_MAIN(TestCurrentBookWidget)
#include "tst_currentbookwidget.moc"
