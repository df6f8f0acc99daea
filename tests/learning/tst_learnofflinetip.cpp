#include <memory>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include "apppref.h"
#include "fixturedata.h"
#include "learnofflinetip.h"
#include "tovmainwindow.h"
#include "tovmessagebox.h"
#include "tovskinitemmodel.h"
#include "vokapplication.h"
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

    // The first of the box's texts and buttons that is smaller than it asks
    // for or reaches outside the box; empty when none.
    static QString cutWidget(QWidget* box)
    {
        QList<QWidget*> parts{box->findChild<QCheckBox*>(QStringLiteral("tipNeverAgain"))};
        for (QAbstractButton* button : qobject_cast<TovMessageBox*>(box)->buttonBox()->buttons())
            parts << button;
        for (QWidget* part : parts) {
            const QRect at(part->mapTo(box, QPoint(0, 0)), part->size());
            const QSize wanted = part->sizeHint();
            if (part->width() < wanted.width() || part->height() < wanted.height() || !box->rect().contains(at))
                return QStringLiteral("\"%1\" is cut").arg(part->property("text").toString());
        }
        return QString();
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture);
        for (int kind : {0, 1})
            AppPref::instance()->remove(userKey(kind));
    }

    void cleanup() { m_fixture.reset(); }

    // At the largest font of the program's skin the box, standing in the
    // program's window as the program shows it, is as big as its text, its
    // tick box and its button ask for.
    void theBoxFitsItsContentAtTheLargestFont()
    {
        TovSkinItemModel* skins = TovSkinItemModel::instance();
        skins->loadSkins(VokTest::binDir() + "/skin");
        QVERIFY(skins->setCurrentSkin(VokTest::binDir() + "/skin/default?font_size_level=1"));
        VokApplication::instance()->setSettings(AppPref::instance());
        std::unique_ptr<TovMainWindow> window(new TovMainWindow);
        window->setCentralWidget(new QWidget);
        VokApplication::instance()->setMainWindow(window.get());
        const auto noWindow = qScopeGuard([] { VokApplication::instance()->setMainWindow(nullptr); });
        window->outerWidget()->setGeometry(0, 0, 740, 640);
        window->showWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(window->outerWidget()));
        QString fault = QStringLiteral("no box showed");
        QElapsedTimer shown;
        QTimer checker;
        checker.setInterval(20);
        QObject::connect(&checker, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* box = qobject_cast<TovMessageBox*>(widget);
                if (!box || !box->isVisible())
                    continue;
                if (!shown.isValid())
                    shown.start();
                fault = cutWidget(box);
                // The box may settle its size after it shows, within a second.
                if (fault.isEmpty() || shown.hasExpired(1000))
                    box->buttonBox()->button(QDialogButtonBox::Ok)->click();
            }
        });
        checker.start();
        QWidget page;
        LearnOfflineTip::offer(&page, LearnOfflineTip::NoSound);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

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

VOK_TEST_MAIN_APP(TestLearnOfflineTip)
#include "tst_learnofflinetip.moc"
