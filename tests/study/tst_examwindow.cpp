#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "evaluatefinishbox.h"
#include "examoptionsheet.h"
#include "examsheet.h"
#include "examsupport.h"
#include "mainanswer.h"
#include "mediafixture.h"
#include "speaker.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokexamcontroller.h"
#include "windowfixture.h"

using VokTest::DataFixture;

// The exam pages in the main window: the entry opens the option page, a
// draw with items shows the exam page in its place, an empty draw is
// answered once per message, and a book without items or pack is refused.
class TestExamWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    MainWindow* m_window = nullptr;
    const QString m_book = QStringLiteral("5b00000000000000000000c1");
    const QString m_emptyBook = QStringLiteral("5b00000000000000000000c2");
    const QString m_missingBook = QStringLiteral("5b00000000000000000000c3");

    ExamOptionSheet* options() { return m_window->examOptionSheet(); }
    // The message boxes over the main window lie on its dialog frame.
    TovMessageBox* box(const QString& name)
    {
        for (TovMessageBox* found : m_window->findChildren<TovMessageBox*>(name)) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }
    // The exam of the whole book, handed in with nothing answered: its
    // score box.
    EvaluateFinishBox* handInUnanswered()
    {
        m_window->onExam();
        QTest::mouseClick(options()->rangeButton(-1), Qt::LeftButton);
        options()->submitButton()->click();
        if (!m_window->examSheet()->isVisible())
            return nullptr;
        QTest::mouseClick(m_window->examSheet()->finishButton(), Qt::LeftButton);
        if (!VokTest::pressBox(box(QStringLiteral("finishExam")), QDialogButtonBox::Yes))
            return nullptr;
        return m_window->examSheet()->scoreBox();
    }
    int shownBoxes()
    {
        int n = 0;
        for (TovMessageBox* found : m_window->findChildren<TovMessageBox*>())
            n += found->isVisible() ? 1 : 0;
        return n;
    }

private slots:
    void init()
    {
        VokTest::workOffline();
        m_fixture.reset(new DataFixture);
        QVERIFY(VokTest::selectShippedSkin());
        m_fixture->addKbase(1, 0, 0);
        VokTest::makeExamBook(*m_fixture, m_book, 6, {});
        VokTest::makeCardPack(*m_fixture, 3, m_emptyBook, {}, 1);
        m_fixture->addBook(m_missingBook, QStringLiteral("Missing"), 9);
        AppPref::instance()->setCurrentBookId(m_book);
        m_window = VokTest::openMainWindow(QRect(0, 0, 820, 680));
    }

    void cleanup()
    {
        VokTest::closeMainWindow(m_window);
        m_fixture.reset();
    }

    void entryOpensOptionsThenTheExam()
    {
        m_window->findChild<QToolButton*>(QStringLiteral("exam"))->click();
        QVERIFY(options()->isVisible());
        QCOMPARE(options()->bookId(), m_book);
        QCOMPARE(options()->kbaseId(), 1);
        QTest::mouseClick(options()->rangeButton(-1), Qt::LeftButton);
        options()->submitButton()->click();
        QVERIFY(m_window->examSheet()->isVisible());
        QVERIFY2(!options()->isVisible(), "the option page gives way to the exam");
        QCOMPARE(m_window->examSheet()->geometry(), m_window->centralWidget()->rect());
        QCOMPARE(VokExamController::instance()->count(), 6);

        // Handing in everything unanswered and ending closes the exam.
        QTest::mouseClick(m_window->examSheet()->finishButton(), Qt::LeftButton);
        QVERIFY(VokTest::pressBox(box(QStringLiteral("finishExam")), QDialogButtonBox::Yes));
        QVERIFY(m_window->examSheet()->scoreBox());
        m_window->examSheet()->scoreBox()->endButton()->click();
        QVERIFY(!m_window->examSheet()->isVisible());
    }

    // The hand-in question draws its default answer, No, as the main one,
    // and Return gives it: the exam goes on. Keys come as the desktop sends
    // them, to the window's focus.
    void handInQuestionAnswersReturnWithItsDefault()
    {
        m_window->onExam();
        QTest::mouseClick(options()->rangeButton(-1), Qt::LeftButton);
        options()->submitButton()->click();
        QVERIFY(m_window->examSheet()->isVisible());
        QTest::mouseClick(m_window->examSheet()->finishButton(), Qt::LeftButton);
        TovMessageBox* question = box(QStringLiteral("finishExam"));
        QVERIFY(question);
        QCOMPARE(question->textLabel()->text(), QStringLiteral("And 6 entries didn't answer. Are you sure you hand?"));
        QPushButton* no = question->buttonBox()->button(QDialogButtonBox::No);
        QPushButton* yes = question->buttonBox()->button(QDialogButtonBox::Yes);
        QCOMPARE(question->defaultButton(), no);
        const QColor accent = VokTest::accentColour();
        QVERIFY(accent.isValid());
        QCOMPARE(VokTest::fillOf(no), accent);
        QVERIFY(VokTest::fillOf(yes) != accent);

        QSignalSpy answered(question, &TovMessageBox::clicked);
        QTest::keyClick(m_window->outerWidget()->windowHandle(), Qt::Key_Return);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered.first().first().toInt(), int(QDialogButtonBox::No));
        QTRY_VERIFY(!box(QStringLiteral("finishExam")));
        QVERIFY(!m_window->examSheet()->scoreBox());
        QVERIFY(m_window->examSheet()->isVisible());
    }

    // The score box draws End Exam as its main answer, and the keys that
    // answer a box give it, typed to the window as the user types them.
    void scoreBoxEndsByTheKeysOfABox_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void scoreBoxEndsByTheKeysOfABox()
    {
        QFETCH(int, key);
        EvaluateFinishBox* score = handInUnanswered();
        QVERIFY(score && score->isVisible());
        QCOMPARE(VokTest::mainAnswers(score), QStringList{QStringLiteral("End Exam")});
        QTest::keyClick(m_window->outerWidget()->windowHandle(), Qt::Key(key));
        QVERIFY(!m_window->examSheet()->isVisible());
        QVERIFY(!m_window->examSheet()->scoreBox());
    }

    // Nothing learned: the range's message, once while it is up.
    void emptyDrawIsAnsweredOnce()
    {
        m_window->onExam();
        QSignalSpy found(m_window->examSheet(), &ExamSheet::getKrecordsSucceed);
        options()->submitButton()->click();
        // The box disables the page beneath; a start that comes anyway
        // stacks no second message.
        QVERIFY(!options()->isEnabled());
        options()->onStartExam();
        QCOMPARE(found.count(), 2);
        QCOMPARE(shownBoxes(), 1);
        TovMessageBox* message = box(QStringLiteral("finishStudy"));
        QVERIFY(message);
        QCOMPARE(message->textLabel()->text(), QStringLiteral("You do not have to learn the course entry."));
        QVERIFY(options()->isVisible());
        QVERIFY(!m_window->examSheet()->isVisible());
        QVERIFY(VokTest::pressBox(message, QDialogButtonBox::Ok));
        QVERIFY(!options()->property("showInfo").toBool());
        QTest::mouseClick(options()->rangeButton(0), Qt::LeftButton);
        options()->submitButton()->click();
        QVERIFY(box(QStringLiteral("finishStudy")));
        QCOMPARE(box(QStringLiteral("finishStudy"))->textLabel()->text(),
                 QStringLiteral("You have not completed entries in this books."));
    }

    void booksWithoutItemsOrPackAreRefused_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("text");
        QTest::newRow("no items") << m_emptyBook << "No item in this book.";
        // As on every road to a book: the question that downloads the pack.
        QTest::newRow("no pack") << m_missingBook << "Pack is not downloaded, Are you sure to download?";
    }
    void booksWithoutItemsOrPackAreRefused()
    {
        QFETCH(QString, book);
        QFETCH(QString, text);
        m_window->onExam();
        QSignalSpy found(m_window->examSheet(), &ExamSheet::getKrecordsSucceed);
        m_window->onStartExam(book, 1, -1, 25, 0);
        QCOMPARE(found.count(), 0);
        QCOMPARE(shownBoxes(), 1);
        TovMessageBox* message = m_window->findChild<TovMessageBox*>();
        QVERIFY(message);
        QCOMPARE(message->textLabel()->text(), text);
    }
};

VOK_TEST_MAIN_APP(TestExamWindow)
#include "tst_examwindow.moc"
