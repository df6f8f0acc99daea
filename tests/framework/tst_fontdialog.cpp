#include <QAction>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

#include "fwtest.h"
#include "tovmainwindow.h"
#include "tovmenuex.h"
#include "vokfontdialog.h"
#include "vokneutralframeworkhost.h"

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

// The family question as the program answers it: with the font dialog.
class FontDialogHost : public VokNeutralFrameworkHost
{
public:
    QString chosen;

    bool chooseFontFamily(QString* family, QWidget*) override
    {
        bool ok = false;
        chosen = VokFontDialog::getFont(&ok, *family);
        if (ok)
            *family = chosen;
        return ok;
    }
};

// The window's shown font dialog, or null.
VokFontDialog* shownFontDialog()
{
    const QList<QWidget*> widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        auto* dialog = qobject_cast<VokFontDialog*>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// The font dialog: what OK, Cancel and closing give back to the font menu,
// and the keys that choose a family in it.
class TestFontDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answerDecidesTheFamily_data();
    void answerDecidesTheFamily();
    void theKeyboardChoosesAFamily_data();
    void theKeyboardChoosesAFamily();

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

void TestFontDialog::theKeyboardChoosesAFamily_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("tabIn");
    QTest::newRow("Return") << int(Qt::Key_Return) << false;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << false;
    QTest::newRow("Return after Tab from the dialog itself") << int(Qt::Key_Return) << true;
}

// The window's font menu opens the dialog over the page area: the list of
// families has the keyboard (from the start, or by Tab when the dialog
// itself holds it), an arrow key moves to the next family, and Return or
// Enter takes it, all typed to the window as the user types them.
void TestFontDialog::theKeyboardChoosesAFamily()
{
    QFETCH(int, key);
    QFETCH(bool, tabIn);
    VokTest::ProgramDir program;
    VokPref* pref = new VokPref;
    const auto dropPref = qScopeGuard([&pref] { FwTest::dropSettings(pref); });
    VokApplication::instance()->setSettings(pref);
    FwTest::FixtureSkins skins;
    TovMainWindow window;
    window.setCentralWidget(new QWidget);
    // As start-up does: the window's menus come with its layout.
    window.restoreLayout();
    VokApplication::instance()->setMainWindow(&window);
    const auto noWindow = qScopeGuard([] { VokApplication::instance()->setMainWindow(nullptr); });
    window.outerWidget()->setGeometry(0, 0, 800, 600);
    window.showWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(window.outerWidget()));
    window.createDialogFrame();
    FontDialogHost host;
    VokFrameworkHost::ScopedInstall installed(&host);

    QString expected;
    bool inWindow = false;
    QTimer poll;
    poll.setInterval(20);
    int rounds = 0;
    connect(&poll, &QTimer::timeout, this, [&] {
        VokFontDialog* dialog = shownFontDialog();
        if (!dialog) {
            if (++rounds > 250)
                poll.stop();
            return;
        }
        poll.stop();
        inWindow = !dialog->isWindow();
        QWindow* typed = window.outerWidget()->windowHandle();
        if (tabIn) {
            dialog->setFocus();
            QTest::keyClick(typed, Qt::Key_Tab);
        }
        QFontComboBox* families = dialog->fontBox();
        const bool last = families->currentIndex() == families->count() - 1;
        expected = families->itemText(families->currentIndex() + (last ? -1 : 1));
        QTest::keyClick(typed, last ? Qt::Key_Up : Qt::Key_Down);
        QTest::keyClick(typed, Qt::Key(key));
        // Keys that answer nothing leave the dialog waiting: closed, it
        // gives no family.
        if (dialog->isVisible())
            dialog->close();
    });
    poll.start();
    const QString text = QCoreApplication::translate("TovMainWindow", "Choose Font...");
    QAction* choose = nullptr;
    for (QAction* action : window.fontMenu()->actions()) {
        if (action->text() == text)
            choose = action;
    }
    QVERIFY(choose);
    choose->trigger();
    QVERIFY(inWindow);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(host.chosen, expected);
}

FW_TEST_MAIN(TestFontDialog)
#include "tst_fontdialog.moc"
