/*
 * Drives ExamOptionSheet with a fake download agent in place of a real one, so no test touches the
 * network. The chosen book lives in AppPref: changing it makes the page show either the exam
 * choices or the download panel, and hands the pack to the agent. The tests click the page's
 * buttons, set the agent's answers and emit its signals by hand, then read the button texts, the
 * visible frames and the arguments of startExam. An agent's fields are read when the page fills,
 * while its signals update a page already showing.
 */
#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>

#include "apppref.h"
#include "currentbookwidget.h"
#include "examoptionsheet.h"
#include "examsupport.h"
#include "shotfixture.h"
#include "vokbooks.h"
#include "vokpackdownloadagent.h"
#include "vokpacks.h"

using VokTest::DataFixture;

namespace {

// A pack download the test drives by hand: it records what the page asks
// and answers as told.
class FakePackAgent : public VokPackDownloadAgent
{
public:
    void setPack(int packId) override { pack = packId; }
    // Records the voice flag and returns the prepared answer. No signal follows by itself, so a
    // test emits the started, progress or finished signal when it wants one.
    bool startDownload(bool voice) override
    {
        starts << voice;
        return acceptStart;
    }
    bool cancelDownload(bool voice) override
    {
        cancels << voice;
        return acceptCancel;
    }
    // The voice flag is ignored here and in the next two calls: both kinds of download report the
    // same state.
    int downloadState(bool) const override { return state; }
    int downloadPercent(bool) const override { return percent; }
    qint64 downloadBytes(bool) const override { return bytes; }

    int pack = 0;
    // These defaults describe a pack with no download under way; -1 stands for a percent or byte
    // count that isn't known.
    int state = Missing;
    int percent = -1;
    qint64 bytes = -1;
    bool acceptStart = true;
    bool acceptCancel = true;
    QList<bool> starts;
    QList<bool> cancels;
};

} // namespace

// The exam option page: choices for an installed book, the download panel
// for a missing pack, a book that allows all items only, the download
// button's states, and the range and count between exams.
class TestExamOptionSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<ExamOptionSheet> m_page;
    // Handed to the page in makePage and not deleted by the test, so it must not be used once the
    // page is gone; cleanup clears it right after the page.
    FakePackAgent* m_agent = nullptr;
    const QString m_book = QStringLiteral("5b00000000000000000000f1");
    const QString m_missingA = QStringLiteral("5b00000000000000000000f2");
    const QString m_missingB = QStringLiteral("5b00000000000000000000f3");
    static constexpr int PackA = 11;
    static constexpr int PackB = 12;

    ExamOptionSheet* page() { return m_page.get(); }
    // Called before makePage it sets the book the page opens with; called afterwards it makes the
    // open page switch books at once.
    void choose(const QString& bookId) { AppPref::instance()->setCurrentBookId(bookId); }
    // Tests that need another book at opening, or none, call choose() first. The page has to be
    // shown because the checks use isVisible(), which is false for children of a hidden window.
    void makePage()
    {
        m_agent = new FakePackAgent;
        m_page.reset(new ExamOptionSheet(nullptr, m_agent));
        m_page->resize(360, 560);
        m_page->showSheet(0);
    }

private slots:
    void initTestCase() { QVERIFY(VokTest::selectShippedSkin()); }

    void init()
    {
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 0, 0);
        VokTest::makeExamBook(*m_fixture, m_book, 6, {});
        // These two books are in the catalog with a named pack, but no pack file is made for them,
        // and that is what brings up the download panel. Two are needed to tell signals for the
        // current pack from those for another.
        for (const auto& missing : {qMakePair(m_missingA, PackA), qMakePair(m_missingB, PackB)}) {
            m_fixture->addBook(missing.first, QStringLiteral("Book of pack %1").arg(missing.second), missing.second);
            m_fixture->addCatalogPack(missing.second);
            m_fixture->exec(m_fixture->booksFile(), "update packs set name = ? where iid = ?",
                            {QStringLiteral("Pack No. %1").arg(missing.second), missing.second});
        }
        // Every test starts from the installed book, whatever the one before it chose.
        choose(m_book);
    }

    void cleanup()
    {
        // The page goes before the fixture whose data it shows. Message boxes still open, such as
        // the one asking for a book, are deleted in between so that shownBox() in the next test
        // can't find them.
        m_page.reset();
        m_agent = nullptr;
        for (TovMessageBox* box : VokTest::visibleWindows<TovMessageBox>())
            delete box;
        m_fixture.reset();
    }

    void choicesOrDownloadPanelByPack()
    {
        makePage();
        QVERIFY(page()->optionFrame()->isVisible());
        QVERIFY(!page()->downloadFrame()->isVisible());
        QCOMPARE(page()->bookPanel()->nameText(), QStringLiteral("Exam book"));
        QCOMPARE(page()->bookPanel()->learnButton()->text(), QStringLiteral("Select Book"));
        // The panel's button opens the book choice, as a click on the name does.
        QSignalSpy books(page(), &ExamOptionSheet::showBookSheet);
        page()->bookPanel()->learnButton()->click();
        QCOMPARE(books.count(), 1);

        // No call on the page follows: it has to notice the changed setting, swap its frames and
        // give the new pack to the agent by itself.
        choose(m_missingA);
        QVERIFY(!page()->optionFrame()->isVisible());
        QVERIFY(page()->downloadFrame()->isVisible());
        QCOMPARE(page()->downloadLabel()->text(),
                 QStringLiteral("The pack Pack No. 11 include the book Book of pack 11 need downloaded."));
        QCOMPARE(m_agent->pack, PackA);
        QCOMPARE(page()->packId(), PackA);
        QCOMPARE(page()->bookPanel()->nameText(), QStringLiteral("Book of pack 11"));

        choose(QString());
        QVERIFY2(page()->optionFrame()->isVisible(), "without a book the choices show");
        QSignalSpy start(page(), &ExamOptionSheet::startExam);
        // With no book the button still works but must answer with a message box and emit no
        // startExam.
        page()->submitButton()->click();
        QCOMPARE(start.count(), 0);
        QVERIFY(VokTest::shownBox());
        QCOMPARE(VokTest::shownBox()->textLabel()->text(), QStringLiteral("Please select a book."));
    }

    void allItemsOnlyBookForcesAll()
    {
        makePage();
        VokBook book = VokBooks::instance()->bookById(m_book);
        // Only this copy is changed and given to the page; the stored book keeps its own value,
        // which is why reloading it further down brings the choices back.
        book.reserved = 4;
        page()->setBook(book);
        QVERIFY(page()->rangeButton(-1)->isChecked());
        for (int range : {0, 1})
            QVERIFY(!page()->rangeButton(range)->isEnabled());
        for (int count : ExamOptionSheet::Counts)
            QVERIFY(!page()->countButton(count)->isEnabled());
        QVERIFY(page()->submitButton()->isEnabled());
        QSignalSpy start(page(), &ExamOptionSheet::startExam);
        page()->submitButton()->click();
        QCOMPARE(start.count(), 1);
        // Book, kbase, range, count and the book's reserved value, in that order. The count is
        // still sent, as 25, although its buttons are disabled.
        QCOMPARE(start.first(), (QVariantList{m_book, 1, -1, 25, 4}));

        // An ordinary book gives the choices back.
        page()->onCurrentBookChanged();
        for (int range : {0, 1})
            QVERIFY(page()->rangeButton(range)->isEnabled());
        QVERIFY(page()->countButton(200)->isEnabled());
    }

    void downloadButtonFollowsTheAgent()
    {
        choose(m_missingA);
        makePage();
        QPushButton* download = page()->downloadButton();

        m_agent->acceptStart = false;
        // The click itself checks the button, so the page has to uncheck it when the agent
        // refuses; otherwise it would show a download that isn't running.
        download->click();
        QVERIFY2(!download->isChecked(), "a refused start unchecks the button");
        m_agent->acceptStart = true;
        download->click();
        QVERIFY(download->isChecked());
        // Both clicks reached the agent, the refused one too, and both asked with voice false.
        QCOMPARE(m_agent->starts, (QList<bool>{false, false}));

        emit m_agent->packDonwloadProgress(PackA, 40);
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 40%"));
        m_agent->acceptCancel = false;
        // A click on the checked button asks to cancel and unchecks it. As the agent refuses, the
        // download goes on, so the check and the 40% must both remain.
        download->click();
        QVERIFY2(download->isChecked(), "a refused cancel checks the button again");
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 40%"));

        // The pack lands: the panel gives way to the choices.
        emit m_agent->packDownloadSyncFinished(PackB);
        // The finish of another pack changes nothing, even though the signal comes from the same
        // agent.
        QVERIFY(page()->downloadFrame()->isVisible());
        // The pack file has to exist before the finished signal, because the page shows the
        // choices only for an installed pack.
        m_fixture->makePack(PackA, m_missingA, {VokTest::FixtureItem(QStringLiteral("a"), QStringLiteral("b"))});
        emit m_agent->packDownloadSyncFinished(PackA);
        QVERIFY(!page()->downloadFrame()->isVisible());
        QVERIFY(page()->optionFrame()->isVisible());
        QVERIFY(!download->isChecked());
        QCOMPARE(download->text(), QStringLiteral("Download Pack"));
    }

    void previousBookPackProgressIsIgnored()
    {
        choose(m_missingA);
        makePage();
        page()->downloadButton()->click();
        // The agent now works for pack 12, but late signals for pack 11 can still arrive. They
        // carry the pack number, and the page must compare it with its own before changing the
        // button.
        choose(m_missingB);
        QCOMPARE(m_agent->pack, PackB);
        emit m_agent->packDonwloadProgress(PackA, 50);
        QCOMPARE(page()->downloadButton()->text(), QStringLiteral("Download Pack"));
        emit m_agent->packDonwloadProgress(PackB, 30);
        QCOMPARE(page()->downloadButton()->text(), QStringLiteral("Download Pack - 30%"));
        emit m_agent->packDownloadSyncCanceled(PackA);
        QCOMPARE(page()->downloadButton()->text(), QStringLiteral("Download Pack - 30%"));
    }

    // A download of the pack under way, started on another page or here
    // before the book changed and back, shows on the button: checked, with
    // its percent; one started meanwhile elsewhere checks it too.
    void aDownloadUnderWayShowsOnTheButton()
    {
        choose(m_missingA);
        makePage();
        QPushButton* download = page()->downloadButton();
        m_agent->state = VokPackDownloadAgent::Requested;
        m_agent->percent = 37;
        // Setting the agent's fields emits nothing, so the book is changed away and back to make
        // the page read them again.
        choose(m_missingB);
        choose(m_missingA);
        QVERIFY(download->isChecked());
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 37%"));

        m_agent->state = VokPackDownloadAgent::Missing;
        m_agent->percent = -1;
        choose(m_missingB);
        QVERIFY(!download->isChecked());
        QCOMPARE(download->text(), QStringLiteral("Download Pack"));
        // The button becomes checked by code here, not by a click, and that must not call
        // startDownload; the empty list of starts below proves it.
        emit m_agent->packDownloadSyncStarted(PackB);
        QVERIFY(download->isChecked());
        QVERIFY2(m_agent->starts.isEmpty(), "the page asked for nothing itself");
    }

    // A download whose length the server does not say has no percent: the
    // button shows its bytes so far, as they come and when the page is
    // filled while it runs.
    void aDownloadOfUnknownLengthShowsItsBytes()
    {
        choose(m_missingA);
        makePage();
        QPushButton* download = page()->downloadButton();
        download->click();
        emit m_agent->packDownloadReceived(PackB, 4096);
        QCOMPARE(download->text(), QStringLiteral("Download Pack"));
        // The value is 1572864 bytes, 1.5 times 1024 * 1024, hence 1.50 MB. The 4096 bytes before
        // it belong to the other pack and leave the text plain.
        emit m_agent->packDownloadReceived(PackA, 3 * 1024 * 1024 / 2);
        QVERIFY(download->isChecked());
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 1.50 MB"));

        m_agent->state = VokPackDownloadAgent::Requested;
        // A percent of 0 together with a byte count shows the bytes: 300 * 1024 is 307200, shown
        // as 300 KB and not as 0%.
        m_agent->percent = 0;
        m_agent->bytes = 300 * 1024;
        choose(m_missingB);
        choose(m_missingA);
        QVERIFY(download->isChecked());
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 300 KB"));
    }

    void rangeAndCountSurviveAnExam()
    {
        makePage();
        QTest::mouseClick(page()->countButton(50), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QRadioButton*>(page()->rangeButton(-1)), Qt::LeftButton);
        QSignalSpy start(page(), &ExamOptionSheet::startExam);
        page()->submitButton()->click();
        // Closing and showing the page again stands for the exam in between. The second start must
        // send the same range and count without another click.
        page()->closeSheet();
        page()->showSheet(1);
        QVERIFY(page()->countButton(50)->isChecked());
        QVERIFY(page()->rangeButton(-1)->isChecked());
        page()->submitButton()->click();
        QCOMPARE(start.count(), 2);
        for (const QVariantList& args : qAsConst(start))
            QCOMPARE(args, (QVariantList{m_book, 1, -1, 50, 0}));
    }

    // The count buttons wrap when the page is narrow and share one row when
    // it is wide.
    void countButtonsWrapWhenNarrow()
    {
        makePage();
        // Counts the different top edges of the buttons, which equals the number of rows as long
        // as the buttons in a row are aligned at the top.
        const auto rows = [this] {
            QSet<int> tops;
            for (int count : ExamOptionSheet::Counts)
                tops << page()->countButton(count)->y();
            return tops.size();
        };
        page()->resize(420, 560);
        // The new positions are there only after the layout has run, so the widgets must settle
        // before rows() reads them.
        VokTest::settleWidgets(2);
        QCOMPARE(rows(), 1);
        page()->resize(170, 560);
        VokTest::settleWidgets(2);
        QVERIFY2(rows() >= 2, "a narrow page wraps the count buttons");
        for (int count : ExamOptionSheet::Counts) {
            // Wrapping alone isn't enough: the frame has to grow with the rows, or the lower
            // buttons would be cut off.
            QRadioButton* button = page()->countButton(count);
            QVERIFY(page()->countFrame()->rect().contains(QRect(button->pos(), button->size())));
        }
    }
};

// As the class is defined in this source file, its moc output is included at the end, after the
// full class definition it needs.
VOK_TEST_MAIN(TestExamOptionSheet)
#include "tst_examoptionsheet.moc"
