#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "apppref.h"
#include "fixturedata.h"
#include "standinfixture.h"
#include "userpassworddialog.h"
#include "voksessioncontroller.h"
#include "voktest.h"

// The server password dialog: what it hands back for Ok and Cancel, that
// the password is never shown, and the account controller asking it when a
// server wants a password and no provider answers.
class TestUserPasswordDialog : public QObject
{
    Q_OBJECT

    // Runs fill on the dialog once it is shown modally.
    void whenShown(const std::function<void(UserPasswordDialog*)>& fill)
    {
        // A modal exec() blocks its caller, so the filling has to come from a timer that the
        // dialog's nested event loop serves. Call this before whatever opens the dialog.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, poll, [poll, fill] {
            // Null while no modal widget is up or when it is of another type; the timer then tries
            // again 10 ms later.
            auto* dialog = qobject_cast<UserPasswordDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll->deleteLater();
            // Stopped before fill runs, so one call handles one dialog. The deletion waits for the
            // event loop, which keeps the captured fill alive while it is used.
            poll->stop();
            fill(dialog);
        });
        poll->start(10);
    }
    static void type(UserPasswordDialog* dialog, const QString& user, const QString& password)
    {
        // Both fields are looked up by object name, so renaming them in the dialog breaks these
        // tests.
        QTest::keyClicks(dialog->findChild<QLineEdit*>("userNameLineEdit"), user);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("passwordLineEdit"), password);
    }
    static void press(UserPasswordDialog* dialog, QDialogButtonBox::StandardButton which)
    {
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(which)->click();
    }

private slots:
    void answersByButton_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("userOut");
        QTest::addColumn<QString>("passwordOut");
        QTest::newRow("ok") << "reader" << "open sesame" << true << "reader" << "open sesame";
        QTest::newRow("cancel after typing: nothing") << "reader" << "open sesame" << false << "" << "";
        QTest::newRow("ok with empty fields: not checked") << "" << "" << true << "" << "";
    }
    void answersByButton()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        QFETCH(QString, userOut);
        QFETCH(QString, passwordOut);
        UserPasswordDialog dialog;
        // Capturing the locals by reference works because exec() below returns only after this has
        // run.
        whenShown([&](UserPasswordDialog* shown) {
            type(shown, user, password);
            press(shown, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        QCOMPARE(dialog.exec(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(dialog.userName(), userOut);
        QCOMPARE(dialog.password(), passwordOut);
    }

    void passwordIsNeverShown()
    {
        UserPasswordDialog dialog;
        QCOMPARE(dialog.findChild<QLineEdit*>("passwordLineEdit")->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.findChild<QLineEdit*>("userNameLineEdit")->echoMode(), QLineEdit::Normal);
    }

    void controllerAsksTheDialogWithoutAProvider()
    {
        VokTest::DataFixture fixture(AppPref::visitorUserId());
        VokTest::UserTables userTables;
        VokFrameworkHost::ScopedInstall installed(&userTables);
        VokTest::StandinFixture standin;
        // The same user and password are typed into the dialog below, so the two must change
        // together.
        QVERIFY(standin.setSwitch("/sync3/*", "auth:proxyuser:proxypass"));
        VokSessionController::setCredentialsProvider(nullptr);
        VokSessionController* controller = VokSessionController::instance();
        int shown = 0;
        whenShown([&shown](UserPasswordDialog* dialog) {
            ++shown;
            type(dialog, "proxyuser", "proxypass");
            press(dialog, QDialogButtonBox::Ok);
        });
        // Attached before login() so that no early signal is missed.
        QSignalSpy succeeded(controller, &VokSessionController::loginSucceed);
        QVERIFY(controller->login("demo@example.com", "demo1234", QString(), false));
        // Keeps the event loop turning while it waits, which the polling timer and the replies
        // need.
        QTRY_COMPARE(succeeded.count(), 1);
        QCOMPARE(shown, 1);
        // Ends the controller while the fixtures above still exist.
        VokSessionController::destroyInstance();
    }
};

VOK_TEST_MAIN(TestUserPasswordDialog)
#include "tst_userpassworddialog.moc"
