#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTranslator>
#include <QVBoxLayout>

#include "apppref.h"
#include "fixturedata.h"
#include "learntoolbar.h"
#include "voktest.h"

using VokTest::DataFixture;

// The learn page's answer tool bar on a bare page: which band along the
// page's edges a dragged bar is over, and which sides a drop may take.
class TestLearnToolBar : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<QWidget> m_page;
    LearnToolBar* m_bar = nullptr;
    QFrame* m_centre = nullptr;

    QString alignKey() const { return QStringLiteral("%1/learnsheet_toolbar").arg(DataFixture::defaultUid()); }
    QFrame* dropFrame() const { return m_page->findChild<QFrame*>(QStringLiteral("toolbarDragFrame")); }
    bool dropFrameShown() const { return dropFrame() && dropFrame()->isVisible(); }
    // A point on the band of a side, half way along it.
    QPoint onBand(int side) const
    {
        const QRect area = m_page->rect();
        switch (side) {
        case Qt::AlignTop:
            return QPoint(area.center().x(), area.top() + 1);
        case Qt::AlignBottom:
            return QPoint(area.center().x(), area.bottom() - 1);
        case Qt::AlignLeft:
            return QPoint(area.left() + 1, area.center().y());
        default:
            return QPoint(area.right() - 1, area.center().y());
        }
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture);
        // A page as the learn page lays it out: the centre in a grid, the
        // card's frame inside it, the bar below the card.
        m_page.reset(new QWidget);
        auto* grid = new QGridLayout(m_page.get());
        m_centre = new QFrame(m_page.get());
        grid->addWidget(m_centre, 0, 0, 1, 1);
        auto* belowCard = new QVBoxLayout(m_centre);
        m_bar = new LearnToolBar(m_page.get());
        m_bar->setDockSites(m_page.get(), grid, m_centre, belowCard);
        m_bar->locate(false);
        m_page->resize(600, 400);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    void cleanup()
    {
        m_page.reset();
        m_fixture.reset();
    }

    // The bands are as thick as the Show Answer button; top and bottom win
    // over left and right in the corners; the middle is no side.
    void dropSideOfAPosition_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("side");
        // An area from (0, 40) to (399, 339), bands 30 wide and 20 high.
        QTest::newRow("top band") << QPoint(200, 55) << int(Qt::AlignTop);
        QTest::newRow("last line of the top band") << QPoint(200, 60) << int(Qt::AlignTop);
        QTest::newRow("first line below the top band") << QPoint(200, 61) << 0;
        QTest::newRow("above the area is the top band") << QPoint(200, 10) << int(Qt::AlignTop);
        QTest::newRow("bottom band") << QPoint(200, 330) << int(Qt::AlignBottom);
        QTest::newRow("first line of the bottom band") << QPoint(200, 319) << int(Qt::AlignBottom);
        QTest::newRow("just above the bottom band") << QPoint(200, 318) << 0;
        QTest::newRow("left band") << QPoint(30, 200) << int(Qt::AlignLeft);
        QTest::newRow("just right of the left band") << QPoint(31, 200) << 0;
        QTest::newRow("right band") << QPoint(369, 200) << int(Qt::AlignRight);
        QTest::newRow("just left of the right band") << QPoint(368, 200) << 0;
        QTest::newRow("top left corner") << QPoint(5, 45) << int(Qt::AlignTop);
        QTest::newRow("bottom right corner") << QPoint(395, 335) << int(Qt::AlignBottom);
        QTest::newRow("middle") << QPoint(200, 200) << 0;
    }

    void dropSideOfAPosition()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, side);
        QCOMPARE(LearnToolBar::dropSide(QRect(0, 40, 400, 300), QSize(30, 20), pos), side);
    }

    // Nothing stored: the bar lies on the left, yet a drag compares with the
    // bottom, so the bottom band is refused and the other three are offered.
    // A drop stores its side, which is then the one refused.
    void aDropOffersEverySideButTheStoredOne()
    {
        AppPref::instance()->remove(alignKey());
        for (int side : {int(Qt::AlignTop), int(Qt::AlignLeft), int(Qt::AlignRight)}) {
            QVERIFY2(m_bar->offerDrop(m_page->rect(), onBand(side)), qPrintable(QString::number(side)));
            QVERIFY(dropFrameShown());
            QCOMPARE(m_page->property("toolbar_align").toInt(), side);
        }
        QVERIFY(!m_bar->offerDrop(m_page->rect(), onBand(Qt::AlignBottom)));
        QVERIFY2(!dropFrameShown(), "a refused side shows no drop frame");
        QVERIFY(!m_bar->offerDrop(m_page->rect(), m_page->rect().center()));

        QVERIFY(m_bar->offerDrop(m_page->rect(), onBand(Qt::AlignRight)));
        m_bar->drop();
        QCOMPARE(AppPref::instance()->value(alignKey()).toInt(), int(Qt::AlignRight));
        QVERIFY(!dropFrameShown());
        QVERIFY(!m_bar->offerDrop(m_page->rect(), onBand(Qt::AlignRight)));
        QVERIFY(m_bar->offerDrop(m_page->rect(), onBand(Qt::AlignBottom)));
        QCOMPARE(m_page->property("toolbar_align").toInt(), int(Qt::AlignBottom));
    }

    // Fixed, the bar lies below the card; movable, on the stored side, and
    // the page carries that side for the skin.
    void theBarDocksWhereTheUserPutIt()
    {
        QCOMPARE(m_bar->parentWidget(), m_centre);
        QCOMPARE(m_bar->orientation(), Qt::Horizontal);
        QVERIFY(!m_bar->actionByData(LearnToolBar::Align)->isVisible());

        AppPref::instance()->setValue(alignKey(), int(Qt::AlignRight));
        m_bar->locate(true);
        QCOMPARE(m_bar->parentWidget(), m_page.get());
        QCOMPARE(m_bar->orientation(), Qt::Vertical);
        QCOMPARE(m_page->property("tool_align").toInt(), int(Qt::AlignRight));
        QVERIFY(m_bar->actionByData(LearnToolBar::Align)->isVisible());
        QTRY_VERIFY2(m_bar->geometry().left() > m_centre->geometry().right(), "the bar lies right of the centre");

        m_bar->locate(false);
        QCOMPARE(m_bar->parentWidget(), m_centre);
        QCOMPARE(m_bar->orientation(), Qt::Horizontal);
        AppPref::instance()->remove(alignKey());
    }

    // The learning help describes the bar as it is: its table of answers
    // names, in order, the bar's answer buttons by the texts they show in
    // the help's language, and no button the bar does not have.
    void theLearningHelpNamesTheBarsButtons_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("source") << QString();
        QTest::newRow("zh") << QStringLiteral("zh");
        QTest::newRow("ja") << QStringLiteral("ja");
    }
    void theLearningHelpNamesTheBarsButtons()
    {
        QFETCH(QString, language);
        QTranslator translator;
        if (!language.isEmpty()) {
            QVERIFY(translator.load(VokTest::binDir() + "/lang/vok_" + language + ".qm"));
            QCoreApplication::installTranslator(&translator);
        }
        const auto installed = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
        LearnToolBar bar;
        QStringList buttons;
        for (int data : {LearnToolBar::ShowAnswer, LearnToolBar::Known, LearnToolBar::Forget, LearnToolBar::Skip})
            buttons << bar.actionByData(data)->text();
        const QString name = language.isEmpty() ? QStringLiteral("study.html") : "study." + language + ".html";
        QFile file(VokTest::binDir() + "/htmls/study_help/" + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray html = file.readAll();
        QStringList named;
        const QRegularExpression firstCell(QStringLiteral("<tr><td>([^<]*)</td>"));
        for (auto match = firstCell.globalMatch(QString::fromUtf8(html)); match.hasNext();)
            named << match.next().captured(1);
        QCOMPARE(named.size(), buttons.size());
        // A two-line button text reads as one word in the help.
        const QRegularExpression space(QStringLiteral("\\s"));
        for (int i = 0; i < buttons.size(); ++i) {
            QVERIFY2(QString(named.at(i)).remove(space).startsWith(QString(buttons.at(i)).remove(space)),
                     qPrintable(named.at(i) + " / " + buttons.at(i)));
        }
    }
};

VOK_TEST_MAIN(TestLearnToolBar)
#include "tst_learntoolbar.moc"
