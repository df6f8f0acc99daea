#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "fwtest.h"
#include "vokfontdialog.h"

namespace {

// What the user does in the open dialog.
enum class Answer { Ok, Cancel, CloseWindow, PickOther };

// Finds the open font dialog and answers it; looks again until it shows.
void answerFontDialog(Answer answer, QString* picked, bool* emitted, int triesLeft = 250)
{
    QTimer::singleShot(20, [=] {
        const QList<QWidget*> widgets = QApplication::allWidgets();
        for (QWidget* widget : widgets) {
            auto* dialog = qobject_cast<VokFontDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            QObject::connect(dialog, &VokFontDialog::fontChanged, [=](const QString&) { *emitted = true; });
            QDialogButtonBox* buttons = dialog->buttonBox();
            switch (answer) {
            case Answer::PickOther:
                dialog->fontBox()->setCurrentIndex(dialog->fontBox()->count() - 1);
                *picked = dialog->fontBox()->currentFont().family();
                buttons->button(QDialogButtonBox::Ok)->click();
                break;
            case Answer::Ok:
                *picked = dialog->fontBox()->currentFont().family();
                buttons->button(QDialogButtonBox::Ok)->click();
                break;
            case Answer::Cancel:
                buttons->button(QDialogButtonBox::Cancel)->click();
                break;
            case Answer::CloseWindow:
                dialog->close();
                break;
            }
            return;
        }
        if (triesLeft > 0)
            answerFontDialog(answer, picked, emitted, triesLeft - 1);
    });
}

} // namespace

// The font dialog: what OK, Cancel and closing give back to the font menu.
class TestFontDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answerDecidesTheFamily_data();
    void answerDecidesTheFamily();

private:
    QString m_initial;
};

void TestFontDialog::initTestCase()
{
    const QStringList families = QFontDatabase().families();
    QVERIFY2(families.size() >= 2, "the test needs two installed font families");
    m_initial = families.first();
}

void TestFontDialog::answerDecidesTheFamily_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("withOk");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("ok keeps the initial family") << int(Answer::Ok) << true << true;
    QTest::newRow("ok without an ok flag") << int(Answer::Ok) << false << true;
    QTest::newRow("ok after picking another") << int(Answer::PickOther) << true << true;
    QTest::newRow("cancel") << int(Answer::Cancel) << true << false;
    QTest::newRow("cancel without an ok flag") << int(Answer::Cancel) << false << false;
    QTest::newRow("window closed") << int(Answer::CloseWindow) << true << false;
}

void TestFontDialog::answerDecidesTheFamily()
{
    QFETCH(int, answer);
    QFETCH(bool, withOk);
    QFETCH(bool, accepted);
    QString picked;
    bool emitted = false;
    answerFontDialog(Answer(answer), &picked, &emitted);
    bool ok = !accepted;
    const QString family = VokFontDialog::getFont(withOk ? &ok : nullptr, m_initial);

    if (Answer(answer) == Answer::Ok)
        QCOMPARE(picked, m_initial);
    QCOMPARE(family, accepted ? picked : QString());
    if (withOk)
        QCOMPARE(ok, accepted);
    QCOMPARE(emitted, accepted);
    // getFont leaves no dialog behind.
    const QList<QWidget*> widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets)
        QVERIFY(!qobject_cast<VokFontDialog*>(widget));
}

FW_TEST_MAIN(TestFontDialog)
#include "tst_fontdialog.moc"
