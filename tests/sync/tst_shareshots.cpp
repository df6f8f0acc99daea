// Shows the share dialog with a text too long to post, and the
// authorisation dialog on the stand-in service's page, with the default
// skin, and saves pictures of them for a person to look at. Every run checks
// the layout itself. For real fonts run it under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" sync_tst_shareshots
// Pictures go to the run's picture folder, under "shareshots"; QT_SCALE_FACTOR=2
// draws them at twice the size.

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QWebEngineView>

#include "cardfixture.h"
#include "fixturedata.h"
#include "shotfixture.h"
#include "sinaweibo.h"
#include "standinfixture.h"
#include "voksharedlg.h"
#include "voksingleton.h"
#include "vokweiboauthdlg.h"
#include "webfixture.h"
#include "webviewcontainer.h"
#include "weibofixture.h"

using VokTest::DataFixture;
using VokTest::StandinFixture;

class TestShareShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<StandinFixture> m_standin;
    QString m_dir;

    void shot(QWidget* widget, const QString& name, const QStringList& skip = QStringList())
    {
        const QString fault = VokTest::shotFault(widget, m_dir, name, skip);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

private slots:
    void initTestCase()
    {
        m_fixture.reset(new DataFixture);
        QVERIFY(VokTest::selectShippedSkin());
        m_dir = VokTest::shotDir(QStringLiteral("shareshots"));
        m_standin.reset(new StandinFixture);
        QVERIFY(m_standin->started());
        QVERIFY(VokTest::useStandinWeibo(*m_fixture, *m_standin, {AppPref::instance()->currentUserId()}));
    }

    void cleanupTestCase()
    {
        VokSingletons::destroyAll();
        m_standin.reset();
        m_fixture.reset();
    }

    void shareDialogWithTooLongAText()
    {
        VokShareDlg* dialog = VokShareDlg::instance();
        dialog->setLearnedCount(12);
        dialog->start(230);
        dialog->textEdit()->setPlainText(dialog->textEdit()->toPlainText()
                                         + QString::fromUtf8("今天背了很多单词，明天继续。").repeated(12));
        dialog->shareButton()->click();
        QCOMPARE(dialog->errorLabel()->text(), QString("weibo text not exceed 140 char"));
        shot(dialog, "share_too_long", {"qt_scrollarea_viewport"});
        dialog->close();
    }

    void authorisationPage()
    {
        VokWeiboAuthDlg dialog;
        dialog.startAuth();
        QSignalSpy loaded(VokTest::engineView(dialog.container()->webView()), &QWebEngineView::loadFinished);
        QVERIFY(loaded.wait(20000));
        QTest::qWait(500);
        shot(&dialog, "authorise");
    }
};

int main(int argc, char** argv)
{
    VokTest::initEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    VokTest::useShotLanguage();
    TestShareShots test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shareshots.moc"
