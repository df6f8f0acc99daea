// Opens the account pages in the main window with the default skin, against
// the in-process stand-in server, and saves pictures of them for a person to
// look at: the comment dialog over the learn page, the login page with one
// and with two servers and with the check-code row, registration, the three
// password pages, the about dialog, the study help and the product
// information. Every run checks the layout itself. For real fonts run it
// under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" library_tst_accountshots
// (QT_SCALE_FACTOR=2 for the double-density pictures). Pictures go to the
// run's picture folder under "accountshots".

#include <memory>

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QToolButton>
#include <QWebEngineView>

#include "aboutdialog.h"
#include "apppref.h"
#include "askforrecoverpasswordsheet.h"
#include "cardfixture.h"
#include "changepasswordsheet.h"
#include "checkcodewidget.h"
#include "krecordcommentdialog.h"
#include "learnfixture.h"
#include "learnsettingsheet.h"
#include "learnsheet.h"
#include "loginsheet.h"
#include "mainwindow.h"
#include "mediafixture.h"
#include "productinfosheet.h"
#include "questionbase.h"
#include "recoverpasswordsheet.h"
#include "registersheet.h"
#include "settingsheet.h"
#include "shotfixture.h"
#include "speaker.h"
#include "standinfixture.h"
#include "tovlineedit.h"
#include "tovmessagebox.h"
#include "vokapplication.h"
#include "vokcombobox.h"
#include "vokdownloadqueue.h"
#include "vokhelpsheet.h"
#include "voklearncontroller.h"
#include "voksessioncontroller.h"
#include "voksheetmanager.h"
#include "webfixture.h"
#include "webviewcontainer.h"

using VokTest::CardItem;
using VokTest::DataFixture;
using VokTest::StandinFixture;

class TestAccountShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    VokTest::UserTables m_userTables;
    VokFrameworkHost::ScopedInstall m_installed{&m_userTables};
    std::unique_ptr<StandinFixture> m_standin;
    MainWindow* m_window = nullptr;
    const QString m_book = QStringLiteral("5b00000000000000000000f1");

    static QString folder() { return VokTest::shotDir(QStringLiteral("accountshots")); }

    // The window, or a dialog painted over the window where it stands.
    void shot(const QString& name, QWidget* page, QWidget* dialog = nullptr)
    {
        VokTest::settleWidgets(8);
        QString fault;
        if (!dialog) {
            fault = VokTest::saveShot(m_window->outerWidget(), folder(), name);
        } else {
            fault = VokTest::saveShot(dialog, folder(), name + "_alone");
            QImage picture = m_window->outerWidget()->grab().toImage();
            QPainter painter(&picture);
            const QPoint at = dialog->mapToGlobal(QPoint(0, 0)) - m_window->outerWidget()->mapToGlobal(QPoint(0, 0));
            painter.drawImage(QRect(at, dialog->size()), dialog->grab().toImage());
            painter.end();
            if (!picture.save(folder() + "/" + name + ".png"))
                fault = name + " could not be saved";
        }
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QWidget* checked = dialog ? dialog : page;
        QVERIFY2(checked->isVisible(), qPrintable(name + " is not shown"));
        const QString outside = VokTest::layoutFault(checked, {QStringLiteral("webView")});
        QVERIFY2(outside.isEmpty(), qPrintable(name + ": " + outside));
    }
    void writeServers(const QByteArray& lines)
    {
        const QString root = AppPref::instance()->rootDir();
        QFile::remove(root + "/servers_local.txt");
        QVERIFY(VokTest::writeFile(root + "/servers.txt", lines));
    }
    void closeMessageBoxes()
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* box = qobject_cast<TovMessageBox*>(widget))
                box->close();
        }
    }
    // A fresh login page: the page reads the server list when it is made.
    // The fields of a form start at one left edge, and each is tall enough
    // for its text: a typed password's dots are not cut at the largest font.
    static QString fieldsFault(QWidget* page, const QList<QLineEdit*>& edits)
    {
        // The field of a clearable edit is named on its frame.
        const auto name = [](QLineEdit* edit) {
            return edit->objectName().isEmpty() ? edit->parentWidget()->objectName() : edit->objectName();
        };
        // The field of a clearable edit is its frame, which draws the border.
        const auto field = [](QLineEdit* edit) -> QWidget* {
            return qobject_cast<TovLineEdit*>(edit->parentWidget()) ? edit->parentWidget() : edit;
        };
        const int left = field(edits.first())->mapTo(page, QPoint(0, 0)).x();
        for (QLineEdit* edit : edits) {
            if (field(edit)->mapTo(page, QPoint(0, 0)).x() != left)
                return name(edit) + " does not line up with " + name(edits.first());
            const QStyleOptionFrame option = [edit] {
                QStyleOptionFrame o;
                o.initFrom(edit);
                return o;
            }();
            const QRect text = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            if (text.height() < edit->fontMetrics().height() || !edit->rect().contains(text)
                || edit->fontMetrics().horizontalAdvance(edit->displayText()) > text.width())
                return name(edit) + " cuts its text";
            if (clearButtonOutside(edit))
                return name(edit) + "'s clear button lies outside the field's border";
        }
        return QString();
    }
    // A clearable field draws one border round its text and its clear
    // button: the same line on its left edge as on its right, beyond the
    // button.
    static bool clearButtonOutside(QLineEdit* edit)
    {
        auto* field = qobject_cast<TovLineEdit*>(edit->parentWidget());
        if (!field || !field->clearButton()->isVisible())
            return false;
        const QImage image = field->grab().toImage();
        const int y = image.height() / 2;
        return image.pixel(0, y) != image.pixel(image.width() - 1, y);
    }
    // The form's rows start at one left edge: the logo, the fields, the tick
    // box and the buttons.
    static QString rowsFault(QWidget* page, const QList<QWidget*>& rows)
    {
        const int left = rows.first()->mapTo(page, QPoint(0, 0)).x();
        for (QWidget* row : rows) {
            if (row->mapTo(page, QPoint(0, 0)).x() != left)
                return row->objectName() + " does not line up with " + rows.first()->objectName();
        }
        return QString();
    }
    static QString loginRowsFault(LoginSheet* page)
    {
        return rowsFault(page,
                         {page->findChild<QLabel*>(QStringLiteral("logoLabel")), page->emailEdit()->parentWidget(),
                          page->passwordEdit()->parentWidget(), page->autoLoginBox(), page->loginButton()});
    }
    // Where a label's text begins on the page: the first column it draws
    // on, less the first letter's own bearing.
    static qreal textStart(QWidget* page, QLabel* label)
    {
        const QImage image = label->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QRgb background = image.pixel(image.width() - 1, image.height() / 2);
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qAbs(qGray(image.pixel(x, y)) - qGray(background)) > 60)
                    return label->mapTo(page, QPoint(0, 0)).x() + x / ratio
                           - label->fontMetrics().leftBearing(label->text().at(0));
            }
        }
        return -1;
    }
    // The labels of a form begin their texts at one left edge.
    static QString labelsFault(QWidget* page, const QList<QLabel*>& labels)
    {
        const qreal left = textStart(page, labels.first());
        for (QLabel* label : labels) {
            if (qAbs(textStart(page, label) - left) > 1.5)
                return label->objectName() + "'s text does not line up with " + labels.first()->objectName() + "'s";
        }
        return QString();
    }
    LoginSheet* freshLoginSheet()
    {
        delete m_window->loginSheet();
        m_window->onLogin();
        return m_window->loginSheet();
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
        m_fixture.reset(new DataFixture);
        VokApplication::instance()->setSettings(AppPref::instance());
        QVERIFY(VokTest::selectShippedSkin());
        m_standin.reset(new StandinFixture);
        QVERIFY(m_standin->started());
        writeServers("local=" + m_standin->baseUrl().toUtf8() + "\n");
        m_fixture->addKbase(1, 1, 1);
        const QList<CardItem> items = {
            {QStringLiteral("abandon"), QStringLiteral("v. to leave behind for good; to give up completely"), QString(),
             QStringLiteral("\u0259\u02c8b\u00e6nd\u0259n"), 0, QStringLiteral("5c00000000000000000f0001")},
            {QStringLiteral("candid"), QStringLiteral("adj. truthful and straightforward; frank"), QString(),
             QStringLiteral("\u02c8k\u00e6nd\u026ad"), 0, QStringLiteral("5c00000000000000000f0002")},
        };
        VokTest::makeCardPack(*m_fixture, 2, m_book, items, 1);
        VokTest::installCardPages(*m_fixture);
        // The help and product pages come from the shipped htmls folder.
        QDirIterator shipped(VokTest::binDir() + "/htmls", QDir::Files, QDirIterator::Subdirectories);
        while (shipped.hasNext()) {
            const QString file = shipped.next();
            QVERIFY(
                VokTest::copyFile(file, m_fixture->programDir() + "/htmls/" + file.mid(VokTest::binDir().size() + 7)));
        }
        VokTest::quietLearnSettings();
        AppPref::instance()->setCurrentBookId(m_book);

        m_window = new MainWindow(true);
        VokApplication::instance()->setMainWindow(m_window);
        m_window->outerWidget()->setGeometry(40, 40, 900, 700);
        m_window->showWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(m_window->outerWidget()));
    }

    void cleanupTestCase()
    {
        closeMessageBoxes();
        delete KrecordCommentDialog::existing();
        delete AboutDialog::existing();
        VokApplication::instance()->setMainWindow(nullptr);
        delete m_window;
        VokTest::waitForMemsWriter();
        VokSheetManager::destroyInstance();
        VokSessionController::destroyInstance();
        VokDownloadQueue::destroyInstance();
        m_standin.reset();
        m_fixture.reset();
    }

    void commentDialogOverTheLearnPage()
    {
        LearnSheet* page = m_window->learnSheet();
        page->start(VokLearnController::LearnNew, m_book, 0, -100, 10, 0);
        m_window->showSheet(page);
        QVERIFY(page->currentCard());
        KrecordCommentDialog::openFor(page->currentCard()->krecord);
        KrecordCommentDialog* dialog = KrecordCommentDialog::existing();
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->checkCodeFrame()->checkCodeWidget()->isHidden());
        QTRY_VERIFY(!dialog->checkCodeFrame()->imageLabel()->pixmap(Qt::ReturnByValue).isNull());
        dialog->textEdit()->setPlainText(QStringLiteral("The example sentence is missing a word."));
        shot("comment_dialog", page, dialog);
        dialog->close();
        page->userHide();
    }

    void loginWithTwoServers()
    {
        writeServers("local=" + m_standin->baseUrl().toUtf8() + "\nbackup=http://127.0.0.1:9/\n");
        LoginSheet* page = freshLoginSheet();
        QVERIFY(page->serverBox()->isVisible());
        QCOMPARE(page->serverBox()->count(), 2);
        shot("login_two_servers", page);
        const QString rows = loginRowsFault(page);
        QVERIFY2(rows.isEmpty(), qPrintable(rows));
    }

    void loginWithOneServer()
    {
        writeServers("local=" + m_standin->baseUrl().toUtf8() + "\n");
        LoginSheet* page = freshLoginSheet();
        QVERIFY(!page->serverBox());
        shot("login_one_server", page);
        const QString rows = loginRowsFault(page);
        QVERIFY2(rows.isEmpty(), qPrintable(rows));
        // The site links are the page's last line; their text keeps off the page's lower edge.
        const auto* links = page->findChild<QLabel*>(QStringLiteral("webBottomBar"));
        QVERIFY(links && links->isVisible());
        const int textBottom = links->mapTo(page, links->contentsRect().bottomLeft()).y();
        QVERIFY2(page->height() - 1 - textBottom >= 6,
                 qPrintable(QStringLiteral("the links end %1 px above the page's edge").arg(page->height() - 1 - textBottom)));
    }

    void loginWithTheCheckCodeRow()
    {
        LoginSheet* page = m_window->loginSheet();
        QSignalSpy failed(VokSessionController::instance(), &VokSessionController::loginFailed);
        for (int attempt = 1; attempt <= 3 && !page->checkCodeFrame()->isVisible(); ++attempt) {
            page->emailEdit()->setText("demo@example.com");
            page->passwordEdit()->setText("wrong-password");
            page->onLoginButtonClicked();
            QTRY_COMPARE(failed.count(), attempt);
            closeMessageBoxes();
        }
        QVERIFY(page->checkCodeFrame()->isVisible());
        QTRY_VERIFY(!page->checkCodeFrame()->imageLabel()->pixmap(Qt::ReturnByValue).isNull());
        shot("login_check_code", page);
        const QString rows = loginRowsFault(page);
        QVERIFY2(rows.isEmpty(), qPrintable(rows));
    }

    void registration()
    {
        m_window->onRegister();
        RegisterSheet* page = m_window->registerSheet();
        QTRY_VERIFY(!page->checkCodeFrame()->imageLabel()->pixmap(Qt::ReturnByValue).isNull());
        // A password of the most characters the page takes.
        page->passwordEdit()->setText(QString(RegisterSheet::MaxPasswordLength, QLatin1Char('s')));
        page->confirmEdit()->setText(page->passwordEdit()->text());
        shot("registration", page);
        const QString fields = fieldsFault(page, {page->emailEdit(), page->nickNameEdit(), page->passwordEdit(),
                                                  page->confirmEdit(), page->checkCodeEdit(), page->invitationEdit()});
        QList<QLabel*> labels;
        for (const char* name : {"emailLabel", "registerNickNameLabel", "passwordLabel", "passwordConfirmLabel",
                                 "checkCodeLabel", "invitationLabel"})
            labels << page->findChild<QLabel*>(QLatin1String(name));
        const QString labelFault = labelsFault(page, labels);
        page->passwordEdit()->clear();
        page->confirmEdit()->clear();
        QVERIFY2(fields.isEmpty(), qPrintable(fields));
        QVERIFY2(labelFault.isEmpty(), qPrintable(labelFault));
        page->userHide();
    }

    void passwordRecovery()
    {
        m_window->onAskForRecoverPassword();
        AskForRecoverPasswordSheet* ask = m_window->askForRecoverPasswordSheet();
        shot("password_ask", ask);
        m_window->onRecoverPassword("demo@example.com");
        shot("password_recover", m_window->recoverPasswordSheet());
    }

    void passwordChange()
    {
        // The refused logins before made the server ask for its code.
        QSignalSpy succeeded(VokSessionController::instance(), &VokSessionController::loginSucceed);
        const QString code = QString::fromStdString(m_standin->server().lastCaptchaCode());
        QVERIFY(VokSessionController::instance()->login("demo@example.com", "demo1234", code, false));
        QTRY_COMPARE(succeeded.count(), 1);
        QVERIFY(!VokSessionController::isVisitor());
        m_window->onChangePassword();
        ChangePasswordSheet* page = m_window->changePasswordSheet();
        QVERIFY(page->isVisible());
        const QList<QLineEdit*> edits = {page->currentEdit(), page->passwordEdit(), page->confirmEdit()};
        for (QLineEdit* edit : edits)
            edit->setText(QString(ChangePasswordSheet::MaxPasswordLength, QLatin1Char('s')));
        shot("password_change", page);
        const QString fields = fieldsFault(page, edits);
        for (QLineEdit* edit : edits)
            edit->clear();
        QVERIFY2(fields.isEmpty(), qPrintable(fields));
    }

    void about()
    {
        m_window->on_aboutPage();
        AboutDialog* dialog = AboutDialog::existing();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        shot("about", m_window->centralWidget(), dialog);
        dialog->close();
    }

    void studyHelp()
    {
        m_window->onHelp();
        VokHelpSheet* page = m_window->helpSheet();
        QWebEngineView* view = VokTest::engineView(page->container()->webView());
        QVERIFY2(view, "the help page shows no web view (the web engine module did not load)");
        QTRY_VERIFY_WITH_TIMEOUT(!VokTest::pageText(view).isEmpty(), 20000);
        shot("study_help", page);
    }

    void productInformation()
    {
        m_window->onProductInfo();
        ProductInfoSheet* page = m_window->productInfoSheet();
        QVERIFY(!page->label()->text().isEmpty());
        shot("product_information", page);
    }

    // The settings page on each of its groups and the learning options page;
    // no entry list cuts off a row, whatever the language and font level.
    void settingsAndLearningOptions()
    {
        m_window->onOpenSettings();
        SettingSheet* page = m_window->settingSheet();
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        QListWidget* groups = page->groupList();
        for (int group = 0; group < groups->count(); ++group) {
            groups->setCurrentRow(group);
            emit groups->itemClicked(groups->item(group));
            shot(QStringLiteral("settings_%1").arg(group), page);
            for (QListWidget* list : page->stack()->currentWidget()->findChildren<QListWidget*>()) {
                // The list is fitted once its page has laid out; a busy machine may take a while.
                QTRY_VERIFY2(list->visualItemRect(list->item(list->count() - 1)).bottom() < list->viewport()->height(),
                             qPrintable(list->objectName() + " cuts its last row"));
            }
        }
        m_window->onLearnSetting();
        QTRY_VERIFY(m_window->learnSettingSheet()->isVisible());
        // The options scroll inside their page: only the picture, no check of what lies below the fold.
        VokTest::settleWidgets(8);
        const QString fault = VokTest::saveShot(m_window->outerWidget(), folder(), QStringLiteral("learning_options"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

VOK_TEST_MAIN_WEB(TestAccountShots, VokApplication)

#include "tst_accountshots.moc"
