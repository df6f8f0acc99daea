#include <QCheckBox>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "cardfixture.h"
#include "dialogframefixture.h"
#include "evaluatefinishbox.h"
#include "voktest.h"

// The result box in its two looks, and the one answer each way of leaving
// it gives.
class TestEvaluateFinishBox : public QObject
{
    Q_OBJECT

private slots:
    void wordingByLook_data()
    {
        QTest::addColumn<bool>("evaluate");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("unknown");
        QTest::newRow("estimate") << true << "This evaluation vocabulary" << "Unkown: 3";
        QTest::newRow("exam") << false << "The test scores" << "Skip: 3";
    }
    void wordingByLook()
    {
        QFETCH(bool, evaluate);
        QFETCH(QString, title);
        QFETCH(QString, unknown);
        EvaluateFinishBox box(QStringLiteral("View"), QStringLiteral("End"), QStringLiteral("Again"));
        QVERIFY2(box.doNotSaveChecked(), "ticked until a result says otherwise");
        box.setProperty("evaluate_window", evaluate);
        box.setResult(QStringLiteral("00:01:05"), 7, 2, 3, 4200, false);
        QCOMPARE(box.windowTitle(), title);
        QCOMPARE(box.unknownLabel()->text(), unknown);
        QCOMPARE(box.timeLabel()->text(), QStringLiteral("Time: 00:01:05"));
        QCOMPARE(box.passedLabel()->text(), QStringLiteral("Passed: 7"));
        QCOMPARE(box.unpassedLabel()->text(), QStringLiteral("Unpassed: 2"));
        QCOMPARE(box.countLabel()->text(), QStringLiteral("4200"));
        QVERIFY(!box.doNotSaveChecked());
        QCOMPARE(box.viewScoreButton()->text(), QStringLiteral("View"));
        QCOMPARE(box.endButton()->objectName(), QStringLiteral("dialog_yes"));
        QCOMPARE(box.endButton()->text(), QStringLiteral("End"));
        QCOMPARE(box.restartButton()->objectName(), QStringLiteral("dialog_no"));
        QCOMPARE(box.restartButton()->text(), QStringLiteral("Again"));
        box.show();
        box.hideViewScore();
        QVERIFY(!box.viewScoreButton()->isVisible());
    }

    // Each button gives its own answer; closing the box without one is the
    // close answer, and a host closing it after a button adds none.
    void oneAnswerPerWayOut()
    {
        EvaluateFinishBox box(QStringLiteral("View"), QStringLiteral("End"), QStringLiteral("Again"));
        QSignalSpy view(&box, &EvaluateFinishBox::viewScoreBtnClicked);
        QSignalSpy end(&box, &EvaluateFinishBox::endEvaluateBtnClicked);
        QSignalSpy again(&box, &EvaluateFinishBox::reEvaluteBtnClicked);
        QSignalSpy closed(&box, &EvaluateFinishBox::closeBtnClicked);
        box.show();
        box.viewScoreButton()->click();
        box.endButton()->click();
        box.restartButton()->click();
        QCOMPARE(view.count() + end.count() + again.count(), 3);
        QCOMPARE(closed.count(), 0);
        box.close();
        QCOMPARE(closed.count(), 1);

        QPointer<EvaluateFinishBox> answered =
            new EvaluateFinishBox(QStringLiteral("View"), QStringLiteral("End"), QStringLiteral("Again"));
        QSignalSpy notClosed(answered.data(), &EvaluateFinishBox::closeBtnClicked);
        answered->show();
        // Shown and laid out before anyone can press a button.
        QVERIFY(QTest::qWaitForWindowExposed(answered.data()));
        QTest::qWait(20);
        answered->endButton()->click();
        answered->dismiss();
        QVERIFY(!answered->isVisible());
        QCOMPARE(notClosed.count(), 0);
        QTRY_VERIFY2(answered.isNull(), "the dismissed box goes");
    }

    // Inside the main window (where the skin puts a dialog with a parent)
    // the close hides the dialog frame before the box hears of it; Escape
    // still gives the close answer, or the exam and the estimate wait
    // behind a box that is gone.
    void escapeInTheWindowIsTheCloseAnswer()
    {
        QVERIFY(VokTest::selectShippedSkin());
        VokTest::WindowWithDialogFrame window;
        QVERIFY(window.isExposed());

        EvaluateFinishBox box(QStringLiteral("View"), QStringLiteral("End"), QStringLiteral("Again"));
        QSignalSpy closed(&box, &EvaluateFinishBox::closeBtnClicked);
        box.showDialog();
        QVERIFY(box.isVisible());
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(!box.isVisible());
        QCOMPARE(closed.count(), 1);
    }
};

VOK_TEST_MAIN_APP(TestEvaluateFinishBox)
#include "tst_evaluatefinishbox.moc"
