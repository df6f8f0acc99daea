#include <memory>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include "apppref.h"
#include "fixturedata.h"
#include "learnofflinetip.h"
#include "tovmessagebox.h"
#include "voktest.h"

using VokTest::DataFixture;

// The offline tips of the learn page: once per page and session, and never
// again for a user who ticked the box and said OK.
class TestLearnOfflineTip : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;

    QString userKey(int kind) const
    {
        return QStringLiteral("%1/learn_tip_shown_%2").arg(DataFixture::defaultUid()).arg(kind);
    }

    // Offers the tip and answers its box with button, ticking "Do not show
    // this tip later." first when tick; true when a box showed.
    static bool offerAnswering(QWidget* page, int kind, bool tick, int button)
    {
        bool shown = false;
        QTimer answerer;
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            const QList<QWidget*> windows = QApplication::topLevelWidgets();
            for (QWidget* window : windows) {
                auto* box = qobject_cast<TovMessageBox*>(window);
                if (!box || !box->isVisible())
                    continue;
                shown = true;
                if (tick)
                    box->findChild<QCheckBox*>(QStringLiteral("tipNeverAgain"))->setChecked(true);
                if (button == QDialogButtonBox::Close)
                    box->close();
                else
                    box->buttonBox()->button(QDialogButtonBox::StandardButton(button))->click();
            }
        });
        answerer.start();
        LearnOfflineTip::offer(page, kind);
        return shown;
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture);
        for (int kind : {0, 1})
            AppPref::instance()->remove(userKey(kind));
    }

    void cleanup() { m_fixture.reset(); }

    void answersOfTheTip_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("turnedOff");
        QTest::newRow("ticked and OK") << true << int(QDialogButtonBox::Ok) << true;
        QTest::newRow("OK alone") << false << int(QDialogButtonBox::Ok) << false;
        QTest::newRow("ticked, then closed") << true << int(QDialogButtonBox::Close) << false;
    }

    void answersOfTheTip()
    {
        QFETCH(bool, tick);
        QFETCH(int, button);
        QFETCH(bool, turnedOff);
        QWidget page;
        QVERIFY(offerAnswering(&page, LearnOfflineTip::NoSound, tick, button));
        QVERIFY2(!offerAnswering(&page, LearnOfflineTip::NoSound, false, QDialogButtonBox::Ok),
                 "a tip shows once per page");
        QVERIFY2(offerAnswering(&page, LearnOfflineTip::ApproximateKrecord, false, QDialogButtonBox::Ok),
                 "the other kind is a tip of its own");
        QCOMPARE(AppPref::instance()->value(userKey(LearnOfflineTip::NoSound), false).toBool(), turnedOff);

        // A new page, as a new session, shows the tip again unless it was turned off.
        QWidget nextPage;
        QCOMPARE(offerAnswering(&nextPage, LearnOfflineTip::NoSound, false, QDialogButtonBox::Ok), !turnedOff);
    }
};

VOK_TEST_MAIN(TestLearnOfflineTip)
#include "tst_learnofflinetip.moc"
