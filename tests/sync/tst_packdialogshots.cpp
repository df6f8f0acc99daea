// Drives the dictionary pack's dialog against the stand-in server as a user
// meets it: a download that fails and offers Retry, the retried download
// with its progress, and the end, when the pack is indexed and the dialog
// closes. Saves pictures of the three states for a person to look at and
// checks their layout on every run. For real fonts run it under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" sync_tst_packdialogshots
// Pictures go to the run's picture folder, under "packdialogshots";
// QT_SCALE_FACTOR=2 draws them at twice the size.

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "cardfixture.h"
#include "fixturedata.h"
#include "shotfixture.h"
#include "standinfixture.h"
#include "synctestdata.h"
#include "vokdatasynccontroller.h"
#include "vokpackdialog.h"
#include "vokpackfiles.h"

using VokTest::DataFixture;
using VokTest::StandinFixture;

class TestPackDialogShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<StandinFixture> m_standin;
    QString m_dir;

    QString packsFolder() const { return m_root->path() + "/books/packs"; }
    // "@2x" on pictures drawn at twice the size.
    static QString scaled(const QString& name, const QWidget* widget)
    {
        const int scale = qRound(widget->devicePixelRatioF());
        return scale > 1 ? name + QStringLiteral("@%1x").arg(scale) : name;
    }
    void shot(QWidget* widget, const QString& name)
    {
        const QString fault = VokTest::shotFault(widget, m_dir, scaled(name, widget));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    static int shownPercent(const QLabel* tip)
    {
        const QRegularExpressionMatch match = QRegularExpression("\\((\\d+)%\\)").match(tip->text());
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        m_fixture.reset(new DataFixture);
        QVERIFY(VokTest::selectShippedSkin());
        m_dir = VokTest::shotDir(QStringLiteral("packdialogshots"));
        m_root.reset(new QTemporaryDir);
        StandinOptions options;
        options.root = m_root->path().toStdString();
        m_standin.reset(new StandinFixture(options));
        QVERIFY(m_standin->started());
    }

    void cleanupTestCase()
    {
        VokDataSyncController::destroyInstance();
        m_standin.reset();
        m_root.reset();
        m_fixture.reset();
    }

    void failureThenRetryThenDone()
    {
        VokPackDialog dialog;
        QSignalSpy finished(&dialog, &VokPackDialog::finished);
        QPushButton* retry = dialog.buttonBox()->button(QDialogButtonBox::Retry);
        QVERIFY(retry);
        // As the login page shows it.
        dialog.showDialog();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // The server has no such pack yet: the download fails, Retry is
        // offered.
        QSignalSpy failed(VokDataSyncController::instance(), &VokDataSyncController::packDownloadSyncFailed);
        dialog.start();
        QVERIFY(!retry->isEnabled());
        QVERIFY(failed.wait(20000));
        QCOMPARE(dialog.tipLabel()->text(), QString("Downloading error"));
        QVERIFY(retry->isEnabled() && retry->isVisible());
        shot(&dialog, "failed_retry");

        // The pack is there now and comes slowly: Retry gives a download
        // whose percent grows, with Retry out of reach meanwhile.
        VokTest::servePack(packsFolder(), 1, VokTest::longQuestion());
        QVERIFY(m_standin->setSwitch("/books/packs/pack_1.zip", "slow:40"));
        QImage done;
        connect(VokDataSyncController::instance(), &VokDataSyncController::packDownloadSyncFinished, &dialog,
                [&](int id) {
                    // After the dialog's own slot: the last state it shows
                    // before it closes.
                    if (id == 1 && dialog.isVisible())
                        done = dialog.grab().toImage();
                });
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(!retry->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return shownPercent(dialog.tipLabel()) > 0; }, 20000));
        const int percent = shownPercent(dialog.tipLabel());
        QVERIFY2(percent < 100, qPrintable(dialog.tipLabel()->text()));
        shot(&dialog, "downloading");

        // Installed: the pack is indexed, the dialog says so and closes.
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, 30000));
        QVERIFY(!dialog.isVisible());
        QVERIFY(!VokPackFiles::databasePath(1).isEmpty());
        QCOMPARE(m_fixture->scalar(VokPackFiles::databasePath(1), "select count(*) from sqlite_master "
                                                                  "where name = 'krecords_question'")
                     .toInt(),
                 1);
        QVERIFY(!done.isNull());
        QVERIFY(done.save(m_dir + "/" + scaled("done", &dialog) + ".png"));
        QVERIFY(VokTest::colourCount(done) > 20);
        m_standin->server().switches().clear();
    }

    // A new version of the pack whose zip comes without a length (in
    // chunks) has no percent: the dialog says how much has come.
    void aZipOfUnknownLengthShowsItsBytes()
    {
        VokTest::servePack(packsFolder(), 1, VokTest::longQuestion() + QStringLiteral(" again"));
        QVERIFY(m_standin->setSwitch("/books/packs/pack_1.zip", "trickle:2"));
        VokPackDialog dialog;
        dialog.showDialog();
        dialog.start();
        const QRegularExpression bytes(QStringLiteral("^Downloading pack\\(\\d+ KB\\)$"));
        QVERIFY2(QTest::qWaitFor([&] { return bytes.match(dialog.tipLabel()->text()).hasMatch(); }, 30000),
                 qPrintable(dialog.tipLabel()->text()));
        VokDataSyncController::instance()->cancelPack(0, false);
        m_standin->server().switches().clear();
    }
};

VOK_TEST_MAIN(TestPackDialogShots)
#include "tst_packdialogshots.moc"
