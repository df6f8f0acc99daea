// Downloads the dictionary pack from the stand-in server through the pack
// dialog with the default skin, and saves pictures of it for a person to
// look at: while the pack arrives slowly, and after a failure with Retry.
// Every run checks the layout itself. For real fonts run it under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" sync_tst_packdialogshots
// (QT_SCALE_FACTOR=2 for the double-density pictures). Pictures go to
// $VOK_PACKSHOTS_DIR, else /tmp/packshots.

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "fixturedata.h"
#include "shotfixture.h"
#include "standinfixture.h"
#include "tovskinitemmodel.h"
#include "vokapplication.h"
#include "vokdatasynccontroller.h"
#include "vokpackdialog.h"
#include "vokpackfiles.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::StandinFixture;

class TestPackDialogShots : public QObject
{
    Q_OBJECT

    void shot(QWidget* dialog, const QString& name)
    {
        VokTest::settleWidgets(6);
        const QString fault = VokTest::saveShot(
            dialog, VokTest::shotDir("VOK_PACKSHOTS_DIR", QStringLiteral("/tmp/packshots")), name);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QString outside = VokTest::layoutFault(dialog);
        QVERIFY2(outside.isEmpty(), qPrintable(name + ": " + outside));
    }

private slots:
    void downloadFailAndRetry()
    {
        DataFixture fixture;
        VokApplication::instance()->setSettings(AppPref::instance());
        TovSkinItemModel* skins = TovSkinItemModel::instance();
        skins->loadSkins(VokTest::binDir() + "/skin");
        QVERIFY(skins->setCurrentSkin(VokTest::binDir() + "/skin/default"));
        StandinFixture standin;
        QVERIFY(standin.started());
        standin.setSwitch("/books/packs/pack_1.zip", "slow:150", 1);

        VokPackDialog dialog;
        QSignalSpy finished(&dialog, &VokPackDialog::finished);
        dialog.show();
        dialog.start();
        QVERIFY(!dialog.buttonBox()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(dialog.tipLabel()->text().contains("%)"), 20000);
        shot(&dialog, "pack-dialog-downloading");

        // Cut off for good: the dialog offers Retry.
        VokDataSyncController::instance()->cancelPack(0, false);
        standin.setSwitch("/books/packs/pack_1.md5", "404", 1);
        QVERIFY(VokDataSyncController::instance()->downloadPack(1, false));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.tipLabel()->text(), QString("Downloading error"), 20000);
        QVERIFY(dialog.buttonBox()->isEnabled());
        shot(&dialog, "pack-dialog-failed");

        // Retry fetches it whole, indexes it and closes.
        dialog.buttonBox()->button(QDialogButtonBox::Retry)->click();
        QVERIFY(!dialog.buttonBox()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY(!dialog.isVisible());
        QVERIFY(VokPackFiles::hasDatabasePath(1));
        QCOMPARE(fixture.scalar(VokPackFiles::databasePath(1),
                                "select count(*) from sqlite_master where name = 'krecords_question'")
                     .toInt(),
                 1);
    }
};

VOK_TEST_MAIN(TestPackDialogShots)
#include "tst_packdialogshots.moc"
