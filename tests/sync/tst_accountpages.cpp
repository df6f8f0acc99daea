#include <mutex>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTextEdit>

#include <httplib.h>

#include "aboutdialog.h"
#include "apppref.h"
#include "askforrecoverpasswordsheet.h"
#include "cardfixture.h"
#include "changepasswordsheet.h"
#include "checkcodewidget.h"
#include "dialogframefixture.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "krecordcommentdialog.h"
#include "loginsheet.h"
#include "messageboxanswer.h"
#include "postedform.h"
#include "registersheet.h"
#include "standinfixture.h"
#include "tovdialog.h"
#include "vokapplication.h"
#include "vokcombobox.h"
#include "vokdatabase.h"
#include "vokdownloadqueue.h"
#include "vokpackfiles.h"
#include "voksessioncontroller.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::StandinFixture;

// The account pages and dialogs against the in-process stand-in server: the
// login page with its server row, check-code row, focus and offline
// question; registration checks; the comment dialog's form on the wire; the
// about dialog.
class TestAccountPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    // Declared before m_installed, which takes its address: members are built in this order and
    // destroyed in reverse, so the installation ends while the tables still exist.
    VokTest::UserTables m_userTables;
    VokFrameworkHost::ScopedInstall m_installed{&m_userTables};
    std::unique_ptr<StandinFixture> m_standin;

    // Fetched anew at each use and not kept in a member, because cleanup() destroys the instance
    // between tests and a stored pointer would dangle.
    VokSessionController* controller() { return VokSessionController::instance(); }
    QList<QPair<QString, QByteArray>> requests() { return m_standin->requests(); }
    QList<QByteArray> bodiesOf(const QString& path) { return m_standin->bodiesOf(path); }
    // Replaces both server lists. An empty argument leaves that file absent, not empty, and both
    // files are removed first so that the entry written by init() does not survive into a test
    // that wants other servers. A failed QVERIFY in a helper returns only from the helper; the
    // failure is recorded, but the caller goes on.
    void writeServers(const QByteArray& local, const QByteArray& shipped)
    {
        const QString root = AppPref::instance()->rootDir();
        QFile::remove(root + "/servers_local.txt");
        QFile::remove(root + "/servers.txt");
        if (!local.isEmpty())
            QVERIFY(VokTest::writeFile(root + "/servers_local.txt", local));
        if (!shipped.isEmpty())
            QVERIFY(VokTest::writeFile(root + "/servers.txt", shipped));
    }
    // A user of this computer whose password is saved, for offline logins.
    void addLocalUser(const QString& uid, const QString& email, const QString& password)
    {
        AppPref* pref = AppPref::instance();
        // The row is inserted and the password saved while uid is the current user. The previous
        // user is put back afterwards, so the login page under test does not start out with this
        // account already current.
        const QString before = pref->currentUserId();
        pref->setCurrentUserId(uid);
        QSqlQuery insert(VokDatabase::instance()->connection());
        insert.prepare("insert into users (id, _id, username, email) values (1, ?, 'local', ?)");
        insert.addBindValue(uid);
        insert.addBindValue(email);
        QVERIFY(insert.exec());
        pref->setSavedPassword(password);
        pref->setCurrentUserId(before);
    }
    void closeMessageBoxes()
    {
        // allWidgets() is used and not topLevelWidgets(), because with a skin the box can be a
        // child inside a window and would be missed among the top-level widgets.
        const QList<QWidget*> widgets = QApplication::allWidgets();
        for (QWidget* widget : widgets) {
            if (auto* box = qobject_cast<TovMessageBox*>(widget))
                box->close();
        }
    }
    void fillLogin(LoginSheet& sheet, const QString& email, const QString& password)
    {
        sheet.emailEdit()->setText(email);
        sheet.passwordEdit()->setText(password);
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture(AppPref::visitorUserId()));
        m_standin.reset(new StandinFixture);
        QVERIFY(m_standin->started());
        m_standin->recordRequests();
        writeServers(QByteArray(), "local=" + m_standin->baseUrl().toUtf8() + "\n");
    }
    // Runs from the users of a service down to the service: boxes and the comment dialog go first,
    // then the controller and the download queue, and the server and data folder last. Nothing
    // torn down earlier then outlives what it works with. Deleting the comment dialog does nothing
    // when no test opened one, as existing() is then null.
    void cleanup()
    {
        closeMessageBoxes();
        // The dialog listens to the controller of its first use.
        delete KrecordCommentDialog::existing();
        VokSessionController::destroyInstance();
        VokDownloadQueue::destroyInstance();
        m_standin.reset();
        m_fixture.reset();
    }

    // Each list line is name=address. The rows cover one entry in total, a stored address found in
    // the shipped file, and a stored address found in neither file. In the last one port 9 is
    // unknown, so the choice falls on the first entry, a at port 5, which comes from the local
    // file although the shipped file has an entry too.
    void serverRow_data()
    {
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QByteArray>("shipped");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("rowShown");
        QTest::addColumn<QString>("chosenName");
        QTest::addColumn<QString>("domain");
        QTest::newRow("one server hides the row")
            << QByteArray() << QByteArray("only=http://127.0.0.1:7/\n") << "http://127.0.0.1:7/" << false << "only"
            << "http://127.0.0.1:7/";
        QTest::newRow("the stored server is chosen")
            << QByteArray("a=http://127.0.0.1:5/\n") << QByteArray("b=http://127.0.0.1:6/\n")
            << "http://127.0.0.1:6/" << true << "b" << "http://127.0.0.1:6/";
        QTest::newRow("an unknown stored server is overwritten")
            << QByteArray("a=http://127.0.0.1:5/\n") << QByteArray("b=http://127.0.0.1:6/\n")
            << "http://127.0.0.1:9/" << true << "a" << "http://127.0.0.1:5/";
    }
    void serverRow()
    {
        QFETCH(QByteArray, local);
        QFETCH(QByteArray, shipped);
        QFETCH(QString, stored);
        QFETCH(bool, rowShown);
        QFETCH(QString, chosenName);
        QFETCH(QString, domain);
        writeServers(local, shipped);
        AppPref* pref = AppPref::instance();
        // Has to be set before the page is built, since the page picks its server from this value.
        pref->setServerDomain(stored);
        LoginSheet sheet;
        sheet.show();
        // A single server has no box at all.
        QCOMPARE(sheet.serverBox() != nullptr, rowShown);
        if (rowShown) {
            QVERIFY(sheet.serverBox()->isVisible());
            QCOMPARE(sheet.serverBox()->currentText(), chosenName);
        }
        QCOMPARE(pref->serverDomain(), domain);
        // Reached only by the row with the unknown server: there port 9 was replaced by port 5,
        // and the stored name must have followed the address. In the other rows the address is
        // kept.
        if (domain != stored)
            QCOMPARE(pref->serverName(), chosenName);
        // The page's inputs are switched off during a login.
        fillLogin(sheet, "demo@example.com", "demo1234");
        pref->setServerDomain(QStringLiteral("http://127.0.0.1:1/"));
        sheet.onLoginButtonClicked();
        // Checked without a wait: the inputs have to be off by the time the click handler returns,
        // or a second login could be started while the first is running.
        if (rowShown)
            QVERIFY(!sheet.serverBox()->isEnabled());
        // The attempt ends (no such account on this computer) and the page
        // takes input again.
        QTRY_VERIFY_WITH_TIMEOUT(sheet.loginButton()->isEnabledTo(&sheet), 10000);
    }

    void returnMovesTheFocusBeforeLoggingIn_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("focused");
        QTest::newRow("empty e-mail") << "" << "secret1" << "emailLineEdit";
        QTest::newRow("empty password") << "demo@example.com" << "" << "passwordLineEdit";
    }
    // Return is pressed in the check-code field, which is neither of the expected targets, so the
    // focus has to move for the test to pass. With the e-mail empty it goes to the e-mail field,
    // with only the password empty to the password field.
    void returnMovesTheFocusBeforeLoggingIn()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, focused);
        LoginSheet sheet;
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        fillLogin(sheet, email, password);
        sheet.checkCodeEdit()->setFocus();
        QTest::keyClick(sheet.checkCodeEdit(), Qt::Key_Return);
        QVERIFY(QApplication::focusWidget());
        // The object name belongs to the composite field, while the focus sits in the line edit
        // inside it; hence the step to the parent.
        QCOMPARE(QApplication::focusWidget()->parentWidget()->objectName(), focused);
        // Read straight after the key press: had Return begun a login, the controller would show
        // an action under way here.
        QCOMPARE(controller()->action(), int(VokSessionController::NoAction));
        QCOMPARE(controller()->loginState(), int(VokSessionController::LoggedOut));
    }

    // A click on Login with a field left empty says which one and, once
    // the box is answered, leaves the focus there; nothing is sent.
    void loginSaysWhatIsMissing_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("codeRow");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        // This row fixes the order of the checks: with both fields empty, only the e-mail is asked
        // for.
        QTest::newRow("both empty") << ""
                                    << "" << false << "Please input your e-mail address."
                                    << "emailLineEdit";
        QTest::newRow("empty e-mail") << ""
                                      << "secret1" << false << "Please input your e-mail address."
                                      << "emailLineEdit";
        QTest::newRow("empty password") << "demo@example.com"
                                        << "" << false << "Please input your password."
                                        << "passwordLineEdit";
        // The other rows leave the code empty as well, but their row is hidden. An empty code is a
        // fault only while the check-code row is showing, which is what codeRow switches on.
        QTest::newRow("empty check code") << "demo@example.com"
                                          << "secret1" << true << "Please Input Check Code"
                                          << "checkCodeLineEdit";
    }
    void loginSaysWhatIsMissing()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, codeRow);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        LoginSheet sheet;
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        if (codeRow)
            sheet.checkCodeFrame()->show();
        fillLogin(sheet, email, password);
        VokTest::AnsweredBox seen;
        // Arranged before the click, so that the box is answered as soon as it opens. The helper
        // fills in seen through the pointer, so seen has to live until the wait below is over.
        VokTest::answerNextMessageBox(QDialogButtonBox::Ok, &seen);
        QTest::mouseClick(sheet.loginButton(), Qt::LeftButton);
        QTRY_VERIFY(seen.answered);
        QCOMPARE(seen.text, message);
        QTRY_VERIFY(sheet.focusWidget());
        const QString focusName = sheet.focusWidget()->objectName();
        const QString parentName = sheet.focusWidget()->parentWidget()->objectName();
        // Either name will do: a plain line edit carries the name itself, whereas inside a
        // composite field the focused edit's parent carries it.
        QVERIFY2(focusName == focused || parentName == focused, qPrintable(focusName + " in " + parentName));
        QCOMPARE(controller()->action(), int(VokSessionController::NoAction));
        QVERIFY(bodiesOf("/sync3/login").isEmpty());
    }

    // The user signs in with Return from the password field of the login
    // page in the window; the sign-in takes the page's inputs while it runs
    // and fails. The box that says so takes the keyboard, and once it is
    // answered the letters typed go on into the password field.
    void aFailedSignInGivesTheKeyboardBackToThePassword_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Return") << "Return";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("a click on OK") << "click";
    }
    void aFailedSignInGivesTheKeyboardBackToThePassword()
    {
        QFETCH(QString, answer);
        // The skin puts the box in the window, over the page.
        QVERIFY(VokTest::selectShippedSkin());
        VokTest::WindowWithDialogFrame window;
        QWidget* outer = window.window()->outerWidget();
        QVERIFY(QTest::qWaitForWindowActive(outer));
        auto* sheet = new LoginSheet(window.window()->centralWidget());
        sheet->show();
        sheet->emailEdit()->setText(QStringLiteral("demo@example.com"));
        sheet->passwordEdit()->setFocus();
        // Keys are sent to the native window and not to a chosen widget, so they land wherever the
        // keyboard focus really is. Sent to the password field directly, they would arrive there
        // even if the focus had been lost, and the test would prove nothing.
        QWindow* keys = outer->windowHandle();
        for (const char key : {'w', 'r', 'o', 'n', 'g', '1'})
            QTest::keyClick(keys, key);
        QTest::keyClick(keys, Qt::Key_Return);
        // A QPointer, because the box may be deleted when it is closed; the check after the answer
        // then sees null and not a dangling address.
        QPointer<TovMessageBox> box;
        QTRY_VERIFY_WITH_TIMEOUT((box = sheet->window()->findChild<TovMessageBox*>(QStringLiteral("notifyLast")))
                                     && box->isVisible(),
                                 10000);
        // The inputs have to be on again while the box is still up: a disabled widget cannot take
        // the focus, so there would be nowhere for it to return to once the box is answered.
        QVERIFY(sheet->passwordEdit()->isEnabledTo(sheet));
        if (answer == QLatin1String("click"))
            QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        else
            QTest::keyClick(keys, answer == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
        QVERIFY(!box || !box->isVisible());
        QCOMPARE(outer->focusWidget(), sheet->passwordEdit());
        QTest::keyClick(keys, 'x');
        // Expecting "wrong1x" and not "x" also shows that the returning focus did not select the
        // old text, which the next letter would have replaced.
        QCOMPARE(sheet->passwordEdit()->text(), QStringLiteral("wrong1x"));
    }

    // The server refuses a new password the user sent with Return from the
    // last field of the change-password page in the window: once the box
    // that says so is answered, the letters typed go on into that field.
    void aRefusedPasswordChangeGivesTheKeyboardBack()
    {
        QVERIFY(VokTest::selectShippedSkin());
        VokTest::WindowWithDialogFrame window;
        QWidget* outer = window.window()->outerWidget();
        QVERIFY(QTest::qWaitForWindowActive(outer));
        auto* sheet = new ChangePasswordSheet(window.window()->centralWidget());
        sheet->showSheet();
        sheet->confirmEdit()->setFocus();
        QWindow* keys = outer->windowHandle();
        for (const char key : {'n', 'e', 'w'})
            QTest::keyClick(keys, key);
        // The refusal is handed straight to the page's handler, so this test sends no request and
        // needs no wait. The comparison with a list of one text also proves that a single box came
        // up.
        sheet->onChangePasswordFinished(-2, QStringLiteral("The current password is wrong."));
        const QStringList shown = VokTest::visibleMessageBoxTexts();
        QCOMPARE(shown, QStringList{QStringLiteral("The current password is wrong.")});
        QTest::keyClick(keys, Qt::Key_Return);
        // There is no wait between the answer and these checks: the box has to be gone and the
        // focus back in the field by the time the key press has been handled, or the next letter
        // typed would be lost.
        QVERIFY(VokTest::visibleMessageBoxTexts().isEmpty());
        QCOMPARE(outer->focusWidget(), sheet->confirmEdit());
        QTest::keyClick(keys, 'x');
        QCOMPARE(sheet->confirmEdit()->text(), QStringLiteral("newx"));
    }

    void autoLoginIsTickedAgainUntilClicked_data()
    {
        QTest::addColumn<bool>("clickedFirst");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("never clicked") << false << true;
        QTest::newRow("clicked once") << true << false;
    }
    // Separates a change made by the program from one made by the user: setChecked() emits no
    // clicked signal, click() does. Both paths arrive at an unticked box. Clearing the e-mail then
    // ticks it again in the first row, but has to leave it alone in the second, where the user's
    // own choice counts. The stored preference follows the box in both.
    void autoLoginIsTickedAgainUntilClicked()
    {
        QFETCH(bool, clickedFirst);
        QFETCH(bool, ticked);
        LoginSheet sheet;
        sheet.show();
        sheet.emailEdit()->setText("someone@example.org");
        sheet.autoLoginBox()->setChecked(true);
        if (clickedFirst)
            sheet.autoLoginBox()->click();
        else
            sheet.autoLoginBox()->setChecked(false);
        QVERIFY(!sheet.autoLoginBox()->isChecked());
        sheet.emailEdit()->clear();
        QCOMPARE(sheet.autoLoginBox()->isChecked(), ticked);
        QCOMPARE(AppPref::instance()->autoLogin(), ticked);
    }

    void refusedLoginsBringTheCheckCodeRow()
    {
        LoginSheet sheet;
        sheet.show();
        // The row is made when first needed, under the password row.
        QVERIFY(!sheet.findChild<CheckCodeWidget*>());
        // Has to come after the search above: asking the page for its check-code frame is what
        // creates the row, so in the other order the search would find it.
        QVERIFY(!sheet.checkCodeFrame()->isVisible());
        // Text in a hidden row is never sent.
        sheet.checkCodeEdit()->setText("9999");
        QSignalSpy failed(controller(), &VokSessionController::loginFailed);
        // Waits for each refusal before the next try, because the inputs are off while a login
        // runs. The box it leaves is closed so that it does not stand over the next attempt. After
        // the third refusal the controller must report that a check code is required.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            fillLogin(sheet, "demo@example.com", "wrong-password");
            sheet.onLoginButtonClicked();
            QTRY_COMPARE(failed.count(), attempt);
            closeMessageBoxes();
        }
        // A body may leave the field out or send it empty, in the middle of the form or at its
        // end; %5D is the encoded closing bracket of the field's name. A body carrying the 9999
        // typed above fits neither form and fails.
        for (const QByteArray& body : bodiesOf("/sync3/login"))
            QVERIFY2(!body.contains("verifycode") || body.contains("verifycode%5D=&") || body.endsWith("verifycode%5D="),
                     body.constData());
        QCOMPARE(controller()->errorKind(), int(VokSessionController::CheckCodeRequired));
        QVERIFY(sheet.checkCodeFrame()->isVisible());
        QVERIFY(sheet.loginButton()->isEnabledTo(&sheet));
        // A fresh picture is fetched for the row.
        QTRY_VERIFY(!sheet.checkCodeFrame()->imageLabel()->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(bodiesOf("/sync3/captcha/refresh/1").size() >= 1);
        // y() counts from the widget's own parent, so the password field and the auto-login box
        // are mapped to the same form before the heights are compared. The row has to lie between
        // the two.
        QWidget* form = sheet.checkCodeFrame()->parentWidget();
        QVERIFY(sheet.checkCodeFrame()->y() > sheet.passwordEdit()->mapTo(form, QPoint()).y());
        QVERIFY(sheet.checkCodeFrame()->y() < sheet.autoLoginBox()->mapTo(form, QPoint()).y());

        // With the code the server drew, the right password gets in.
        sheet.checkCodeEdit()->setText(QString::fromStdString(m_standin->server().lastCaptchaCode()));
        fillLogin(sheet, "demo@example.com", "demo1234");
        QSignalSpy succeeded(controller(), &VokSessionController::loginSucceed);
        sheet.onLoginButtonClicked();
        QTRY_COMPARE(succeeded.count(), 1);
        QCOMPARE(controller()->loginState(), int(VokSessionController::LoggedIn));
    }

    // A check code the server does not give leaves no empty box: the row
    // says so until the next picture comes.
    void checkCodeThatDoesNotComeIsToldInTheRow()
    {
        LoginSheet sheet;
        sheet.show();
        QLabel* image = sheet.checkCodeFrame()->imageLabel();
        // The failure is meant for the first press alone: the second press below has to get its
        // picture, so the switch must not stay on.
        QVERIFY(m_standin->setSwitch("/sync3/captcha/image/*", "404", 1));
        QSignalSpy failed(controller(), &VokSessionController::getCheckCodeFailed);
        sheet.checkCodeFrame()->refreshButton()->click();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(image->text(), QString("Not loaded"));
        // The tooltip has to name the button that asks for a new picture, so that the text in the
        // row tells the user what to press.
        QVERIFY(image->toolTip().contains(sheet.checkCodeFrame()->refreshButton()->text()));
        sheet.checkCodeFrame()->refreshButton()->click();
        QTRY_VERIFY(!image->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(image->text().isEmpty());
        QVERIFY(image->toolTip().isEmpty());
    }

    void demoAccountAndVisitor_data()
    {
        QTest::addColumn<bool>("visitor");
        QTest::newRow("demo account") << false;
        QTest::newRow("visitor") << true;
    }
    void demoAccountAndVisitor()
    {
        QFETCH(bool, visitor);
        LoginSheet sheet;
        sheet.show();
        QSignalSpy succeeded(controller(), &VokSessionController::loginSucceed);
        // Carries the controller's success on to the page's own handler; the wait for the hidden
        // page at the end of the test depends on it.
        connect(controller(), &VokSessionController::loginSucceed, &sheet, &LoginSheet::onLoginSucceed);
        if (visitor) {
            sheet.findChild<QPushButton*>("visitorsButton")->click();
        } else {
            fillLogin(sheet, "demo@example.com", "demo1234");
            sheet.loginButton()->click();
        }
        QTRY_COMPARE(succeeded.count(), 1);
        QCOMPARE(AppPref::instance()->currentUserId(),
                 visitor ? AppPref::visitorUserId() : QString::fromLatin1(StandinStore::DemoUid));
        QCOMPARE(controller()->loginState(), int(VokSessionController::LoggedIn));
        QTRY_VERIFY(sheet.isHidden());
    }

    void offlineQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("pageCloses");
        QTest::newRow("yes works offline") << int(QDialogButtonBox::Yes) << true;
        QTest::newRow("no stays on the page") << int(QDialogButtonBox::No) << false;
    }
    void offlineQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, pageCloses);
        const QString uid = QStringLiteral("5a0000000000000000000002");
        addLocalUser(uid, "local@example.org", "secret1");
        LoginSheet sheet;
        sheet.show();
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:1/"));
        // Queued, so the page's handler runs from the event loop after the controller's emit has
        // returned, not in the middle of it.
        connect(controller(), &VokSessionController::loginSucceed, &sheet, &LoginSheet::onLoginSucceed,
                Qt::QueuedConnection);
        QSignalSpy succeeded(controller(), &VokSessionController::loginSucceed);
        VokTest::AnsweredBox seen;
        VokTest::answerNextMessageBox(answer, &seen);
        fillLogin(sheet, "local@example.org", "secret1");
        sheet.onLoginButtonClicked();
        QTRY_COMPARE(succeeded.count(), 1);
        QTRY_VERIFY(seen.answered);
        QCOMPARE(seen.text, LoginSheet::tr("Can't login server, continue offline?"));
        // The same for both answers: the local login has succeeded whatever is answered, and uid
        // is the current user. The answer decides only whether the page closes.
        QCOMPARE(controller()->loginState(), int(VokSessionController::LocalData));
        QCOMPARE(AppPref::instance()->currentUserId(), uid);
        QTRY_COMPARE(sheet.isHidden(), pageCloses);
    }

    void wrongPasswordOfflineIsRefused()
    {
        const QString uid = QStringLiteral("5a0000000000000000000002");
        addLocalUser(uid, "local@example.org", "secret1");
        LoginSheet sheet;
        sheet.show();
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:1/"));
        QSignalSpy failed(controller(), &VokSessionController::loginFailed);
        QSignalSpy succeeded(controller(), &VokSessionController::loginSucceed);
        // The account exists on this computer with secret1 saved, so the password is the one thing
        // that can fail here. The current user must not have become uid.
        fillLogin(sheet, "local@example.org", "not-the-one");
        sheet.onLoginButtonClicked();
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(succeeded.isEmpty());
        QVERIFY(AppPref::instance()->currentUserId() != uid);
        // The page takes input again and says why.
        QVERIFY(sheet.loginButton()->isEnabledTo(&sheet));
        // The box has to show the very text the signal carried, so the reason is compared with the
        // signal's first argument and not with a fixed string.
        QTRY_VERIFY(VokTest::visibleMessageBoxTexts().contains(failed.first().first().toString()));
    }

    void registrationChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        // The rows test both sides of each limit: 5 and 17 characters are refused by the page, 6
        // and 16 pass it. The 17 are the sixteen digits plus a 7. An empty message marks a row
        // that gets past the page's own checks, so that the refusal comes from the server.
        const QString five = "12345";
        const QString sixteen = "1234567890123456";
        QTest::newRow("bad e-mail") << "someone" << "123456" << "123456" << "1" << "Invalid Email Adress"
                                    << "registerEmailLineEdit";
        QTest::newRow("password of 5") << "a@example.org" << five << five << "1" << "Wrong Password"
                                       << "registerPasswordLineEdit";
        QTest::newRow("password of 17") << "a@example.org" << sixteen + "7" << sixteen + "7" << "1"
                                        << "Wrong Password" << "registerPasswordLineEdit";
        QTest::newRow("confirmation differs") << "a@example.org" << "123456" << "123457" << "1"
                                              << "Wrong Confirm Password" << "registerConfirmLineEdit";
        // Accepted here, refused by the server: the field it refused first
        // gets the focus.
        QTest::newRow("password of 6 with a wrong code") << "a@example.org"
                                                         << "123456"
                                                         << "123456"
                                                         << "0"
                                                         << ""
                                                         << "checkCodeLineEdit";
        QTest::newRow("password of 16 with a wrong code") << "a@example.org" << sixteen << sixteen << "0"
                                                          << ""
                                                          << "checkCodeLineEdit";
        // Both the address and the code are wrong here. The e-mail field is expected to win the
        // focus, which separates this row from the two above, where only the code is at fault.
        QTest::newRow("e-mail taken") << "demo@example.com"
                                      << "123456"
                                      << "123456"
                                      << "0"
                                      << ""
                                      << "registerEmailLineEdit";
    }
    void registrationChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        RegisterSheet sheet;
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        sheet.emailEdit()->setText(email);
        sheet.nickNameEdit()->setText("nick");
        sheet.passwordEdit()->setText(password);
        // A field may cut the text: the check sees what was typed.
        sheet.passwordEdit()->setMaxLength(32);
        sheet.confirmEdit()->setMaxLength(32);
        // Set again after the limit was raised: setText() cuts to the maximum length, so the first
        // call may have dropped the 17th character and turned a text that is too long into one of
        // an allowed length.
        sheet.passwordEdit()->setText(password);
        sheet.confirmEdit()->setText(confirm);
        sheet.checkCodeEdit()->setText(code);
        QSignalSpy failed(controller(), &VokSessionController::regFailed);
        // Counted before sending, since the page may already have fetched a code when it was
        // shown; only growth beyond this number shows a renewal.
        const int captchasBefore = bodiesOf("/sync3/captcha/refresh/1").size();
        VokTest::AnsweredBox seen;
        VokTest::answerNextMessageBox(QDialogButtonBox::Ok, &seen);
        sheet.onRegiser();
        QTRY_VERIFY(seen.answered);
        if (message.isEmpty()) {
            // Accepted here; the server refuses the code and a new one comes.
            QCOMPARE(failed.count(), 1);
            QCOMPARE(seen.text, failed.first().first().toString());
            QTRY_VERIFY(bodiesOf("/sync3/captcha/refresh/1").size() > captchasBefore);
            // The code typed was used up: the field waits for the new one.
            QVERIFY(sheet.checkCodeEdit()->text().isEmpty());
            // With the code used up the button is off, so the same form cannot be sent again by a
            // click.
            QVERIFY(!sheet.findChild<QPushButton*>("registerAgreeButton")->isEnabled());
        } else {
            QVERIFY(bodiesOf("/sync3/reg").isEmpty());
            // The message column holds translation keys, which have to match the page's source
            // strings letter for letter. Going through tr() keeps the comparison valid in whatever
            // language is loaded.
            QCOMPARE(seen.text, RegisterSheet::tr(message.toUtf8().constData()));
        }
        // Once the box is answered, the field at fault has the focus.
        QTRY_VERIFY(sheet.focusWidget());
        const QString focusName = sheet.focusWidget()->objectName();
        const QString parentName = sheet.focusWidget()->parentWidget()->objectName();
        QVERIFY2(focusName == focused || parentName == focused, qPrintable(focusName + " in " + parentName));
    }

    void commentReachesTheServerIntact()
    {
        // Put in place before the dialog is used, so that the time between the two presses below
        // is set by the test and not by how fast it runs.
        FakeClock clock;
        QSignalSpy succeeded(controller(), &VokSessionController::loginSucceed);
        QVERIFY(controller()->login("demo@example.com", "demo1234", QString(), false));
        QTRY_COMPARE(succeeded.count(), 1);

        VokKrecord krecord;
        krecord._id = "kr1";
        krecord.bkid = "bk1";
        KrecordCommentDialog::openFor(krecord);
        KrecordCommentDialog* dialog = KrecordCommentDialog::existing();
        QVERIFY(dialog);
        QTRY_VERIFY(!bodiesOf("/sync3/captcha/refresh/1").isEmpty());
        QCOMPARE(dialog->typePrefix(), QString());
        dialog->typeBox()->setCurrentIndex(4);
        QCOMPARE(dialog->typePrefix(), KrecordCommentDialog::tr("Note") + "******");
        // The characters that an unencoded form would damage: & would end the field, = and the
        // space have meanings of their own, and the last two letters take two and three bytes in
        // UTF-8. The text has to come back unchanged from the recorded body.
        const QString text = QString::fromUtf8("a&b=c d \xc3\xa9\xe4\xb8\xad");
        dialog->textEdit()->setPlainText(text);
        dialog->checkCodeFrame()->checkCodeWidget()->setText(
            QString::fromStdString(m_standin->server().lastCaptchaCode()));
        QSignalSpy sent(controller(), &VokSessionController::commentsSucceed);
        dialog->commitButton()->click();
        // A second press within the throttle sends nothing.
        clock.advanceMsecs(1999);
        dialog->commitButton()->click();
        QTRY_COMPARE(sent.count(), 1);
        QCOMPARE(bodiesOf("/sync3/comments").size(), 1);
        const QByteArray form = bodiesOf("/sync3/comments").first();
        // The chosen type has no field of its own in this check: it travels as a prefix in the
        // text, so index 4 gives Note, six asterisks and then what was typed.
        QCOMPARE(VokTest::formField(form, "PostForm[text]"), KrecordCommentDialog::tr("Note") + "******" + text);
        QCOMPARE(VokTest::formField(form, "PostForm[params][bookId][$id]"), QString("bk1"));
        QCOMPARE(VokTest::formField(form, "PostForm[params][krecordId][$id]"), QString("kr1"));
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_VERIFY(VokTest::visibleMessageBoxTexts().contains(KrecordCommentDialog::tr("Comment Successfully!")));
    }

    // A visitor is told at once that comments need an account, not that a
    // session it never had expired; nothing of the form takes input, and no
    // empty check-code picture stands in it. Signed in, the same dialog
    // takes a comment again.
    void aVisitorIsToldCommentsNeedAnAccount()
    {
        QCOMPARE(AppPref::instance()->currentUserId(), AppPref::visitorUserId());
        KrecordCommentDialog::openFor(VokKrecord());
        KrecordCommentDialog* dialog = KrecordCommentDialog::existing();
        QVERIFY(dialog);
        const QString needsAccount = QStringLiteral("Comments need an account: please sign in or register first.");
        QCOMPARE(dialog->errorLabel()->text(), needsAccount);
        QVERIFY(dialog->errorLabel()->isVisible());
        // These pointers are used again after the login, which works only because the second
        // openFor() brings back the same dialog; the comparison with existing() confirms that
        // before the second loop.
        const QList<QWidget*> inputs{dialog->typeBox(), dialog->textEdit(), dialog->checkCodeFrame()->checkCodeWidget(),
                                     dialog->commitButton()};
        for (QWidget* input : inputs)
            QVERIFY2(!input->isEnabled(), qPrintable(input->objectName()));
        QVERIFY(!dialog->checkCodeFrame()->isVisible());
        QVERIFY(bodiesOf("/sync3/captcha/refresh/1").isEmpty());
        QSignalSpy failed(controller(), &VokSessionController::commentsFailed);
        // Calls the handler directly, since the disabled button cannot be clicked. The hint must
        // stay as it is and no failure may be signalled, or the visitor would be told something
        // other than that an account is needed.
        dialog->onEntered();
        QCOMPARE(dialog->errorLabel()->text(), needsAccount);
        QCOMPARE(failed.count(), 0);
        dialog->close();

        QSignalSpy succeeded(controller(), &VokSessionController::loginSucceed);
        QVERIFY(controller()->login("demo@example.com", "demo1234", QString(), false));
        QTRY_COMPARE(succeeded.count(), 1);
        KrecordCommentDialog::openFor(VokKrecord());
        QCOMPARE(KrecordCommentDialog::existing(), dialog);
        for (QWidget* input : inputs)
            QVERIFY2(input->isEnabled(), qPrintable(input->objectName()));
        QVERIFY(dialog->checkCodeFrame()->isVisible());
        QVERIFY(dialog->errorLabel()->text().isEmpty());
        dialog->close();
    }

    void refusedCommentKeepsTheTextAndRenewsTheCode()
    {
        FakeClock clock;
        // Well after any report of another test.
        clock.advanceSecs(3600);
        QSignalSpy succeeded(controller(), &VokSessionController::loginSucceed);
        QVERIFY(controller()->login("demo@example.com", "demo1234", QString(), false));
        QTRY_COMPARE(succeeded.count(), 1);
        KrecordCommentDialog::openFor(VokKrecord());
        KrecordCommentDialog* dialog = KrecordCommentDialog::existing();
        dialog->show();
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_VERIFY(!bodiesOf("/sync3/captcha/refresh/1").isEmpty());
        dialog->textEdit()->setPlainText("wrong sound");
        QLineEdit* code = dialog->checkCodeFrame()->checkCodeWidget();
        code->setText("0");
        QSignalSpy failed(controller(), &VokSessionController::commentsFailed);
        // Taken after the dialog's first fetch has been seen, so that a higher count later on
        // comes from the refusal and not from opening the dialog.
        const int captchasBefore = bodiesOf("/sync3/captcha/refresh/1").size();
        dialog->onEntered();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(dialog->textEdit()->toPlainText(), QString("wrong sound"));
        QVERIFY(code->text().isEmpty());
        // The text is kept and only the code has to be typed anew, so the focus belongs in the
        // code field.
        QCOMPARE(dialog->focusWidget(), code);
        QVERIFY(!dialog->errorLabel()->text().isEmpty());
        QTRY_VERIFY(bodiesOf("/sync3/captcha/refresh/1").size() > captchasBefore);
        dialog->close();
    }

    void customizedEditionOffersTheDictionaryPack_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("dictionary pack missing") << false;
        QTest::newRow("dictionary pack installed") << true;
    }
    void customizedEditionOffersTheDictionaryPack()
    {
        QFETCH(bool, installed);
        m_standin.reset();
        m_fixture.reset();
        m_fixture.reset(new DataFixture(AppPref::visitorUserId(), true, QString(), [](const QString& dir) {
            QVERIFY(VokTest::setIniValue(dir + "/settings.txt", "customize_code", "360"));
        }));
        QCOMPARE(AppPref::instance()->customizeCode(), QString("360"));
        // The program folder ships one too: the edition finds either.
        for (const QString& dir : AppPref::instance()->packDirs())
            QFile::remove(dir + "/packs/pack_1.rdb");
        if (installed)
            VokTest::closeFixtureFile(m_fixture->makePack(LoginSheet::DictPackId, DataFixture::newId(), {}));
        // Confirms the starting point before the page is built: the pack is found in the installed
        // row and nowhere in the other.
        QCOMPARE(VokPackFiles::hasDatabasePath(LoginSheet::DictPackId), installed);

        QList<int> asked;
        int started = 0;
        QPointer<TovDialog> dialog;
        // Declared before the page, so it runs after the page is destroyed. The QPointer is null
        // by then if the dialog has already been deleted, and deleting null does nothing.
        const auto unset = qScopeGuard([&] { delete dialog; });
        // Stands in for the real pack dialog: asked records how often the page has a dialog made,
        // started how often it sets the download going. Keeping the two apart lets the test tell a
        // reused dialog from a new one.
        LoginSheet sheet(nullptr, [&](int packId) {
            asked << packId;
            dialog = new TovDialog;
            return LoginSheet::PackDialog{dialog, [&] { ++started; }};
        });
        sheet.show();
        sheet.reset(QString(), false);
        if (!installed) {
            QTRY_VERIFY(dialog && dialog->isVisible());
            QCOMPARE(asked, QList<int>{LoginSheet::DictPackId});
            QCOMPARE(started, 1);
            // Closing the dialog gives the e-mail field the focus.
            sheet.passwordEdit()->setFocus();
            dialog->close();
            QTRY_COMPARE(sheet.focusWidget(), sheet.emailEdit());
            // Shown again, the same dialog comes back.
            sheet.reset(QString(), false);
            QTRY_VERIFY(dialog->isVisible());
            // Still one dialog made but two starts: the second reset() shows the kept dialog and
            // starts it again without calling the factory.
            QCOMPARE(asked.size(), 1);
            QCOMPARE(started, 2);
        } else {
            // A QTRY macro cannot wait for something not to happen, so a fixed pause gives a
            // wrongly made offer time to show up.
            QTest::qWait(200);
            QVERIFY(asked.isEmpty());
        }
    }

    void aboutShowsTheVersionWithoutASpace()
    {
        AboutDialog* dialog = AboutDialog::instance();
        QCOMPARE(dialog->versionLabel()->text(), AboutDialog::tr("Version:") + AppPref::instance()->appVersion());
        QVERIFY(!AppPref::instance()->appVersion().isEmpty());
        // Outside the Japanese edition feedback is a server page, no mail.
        QSignalSpy feedback(dialog, &AboutDialog::feedback);
        dialog->onFeedback();
        QCOMPARE(feedback.count(), 1);
        // The signal carries a path relative to the server, built from the application key and the
        // platform suffix; whoever receives it has to add the server's address.
        QCOMPARE(feedback.first().first().toString(),
                 "site/feedback/app/" + AppPref::instance()->appKey() + "_win");
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source and not in
// a header; without it the class's meta-object would be missing at link time.
VOK_TEST_MAIN_APP(TestAccountPages)
#include "tst_accountpages.moc"
