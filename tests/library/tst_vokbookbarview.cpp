/*
 * Drives the book bar through its buttons and through the signals of its download agent, which a
 * fake replaces so that no pack is really downloaded. Setting a book makes the bar read the
 * agent's states, percents and bytes; a click then sends a start or cancel to the agent, whose
 * answer decides how the button stands. News comes back as signals with a pack number, where a
 * negative number means the voice pack. The agent's values must be set before setBook, since the
 * bar reads them while it is being filled.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "apppref.h"
#include "cardfixture.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "vokbookbarview.h"
#include "vokfavbook.h"
#include "vokpackdownloadagent.h"
#include "vokpacks.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
// The states the test sets; start and cancel answer as told.
class FakeAgent : public VokPackDownloadAgent
{
public:
    void setPack(int packId) override { pack = packId; }
    int downloadState(bool voice) const override { return voice ? voiceState : state; }
    int downloadPercent(bool voice) const override { return voice ? voicePercent : percent; }
    qint64 downloadBytes(bool voice) const override { return voice ? voiceBytes : bytes; }
    // Notes which of the two packs was asked for and gives the prepared answer. It neither changes
    // the state nor emits a signal, so a test that wants progress has to emit it itself.
    bool startDownload(bool voice) override
    {
        starts << voice;
        return accept;
    }
    bool cancelDownload(bool voice) override
    {
        cancels << voice;
        return accept;
    }

    // In the tests 0 stands for a pack that can be downloaded, 1 for an installed one and 2 for a
    // running download. The -1 defaults for percent and bytes leave a running download's button
    // with its plain title.
    int state = 0;
    int voiceState = 1;
    int percent = -1;
    int voicePercent = -1;
    qint64 bytes = -1;
    qint64 voiceBytes = -1;
    bool accept = true;
    int pack = 0;
    QList<bool> starts;
    QList<bool> cancels;
};

// The agent is created without a parent and handed to the bar's constructor. The tests do not
// delete it.
FakeAgent* agentWith(int state, int voiceState, bool accept = true)
{
    auto* agent = new FakeAgent;
    agent->state = state;
    agent->voiceState = voiceState;
    agent->accept = accept;
    return agent;
}

// Pack 3 of the catalogue, with voice data, as the bar's labels tell it.
void addPackThree(DataFixture& fixture)
{
    // The row has to exist first, because the update below changes pack 3 and would otherwise
    // match nothing, without an error.
    fixture.addCatalogPack(3);
    fixture.exec(fixture.booksFile(),
                 "update packs set name = 'Pack 3', has_voice_pack = 1, books0_count = 2, books_count = 3, "
                 "dbsize = 2048, voicesize = 4096 where iid = 3");
}

// Finds a widget at any depth by its object name. The result is null if the name or the type does
// not fit, and the tests use it unchecked, so renaming a widget in the bar means renaming it here
// too.
template <typename T>
T* child(QWidget* bar, const char* name)
{
    return bar->findChild<T*>(QLatin1String(name));
}

// Asks isHidden and not isVisible, because most tests never show the bar and isVisible is false
// for each child of a window that is not shown. It tells whether the widget itself was hidden, so
// a widget inside a hidden frame can still count as shown. An unknown name counts as not shown.
bool shown(QWidget* bar, const char* name)
{
    auto* widget = bar->findChild<QWidget*>(QLatin1String(name));
    return widget && !widget->isHidden();
}
} // namespace

class TestVokBookBarView : public QObject
{
    Q_OBJECT

private slots:
    void visibilityMatrix_data()
    {
        QTest::addColumn<bool>("notebook");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("voiceState");
        // Which of fav, learn, play, download, downloadVoice, pack, buttons
        // are shown, as a string of 0 and 1.
        QTest::addColumn<QString>("visible");
        // A notebook has no favourite star and no downloads, even though both states say there is
        // something to download.
        QTest::newRow("notebook") << true << 0 << 0 << 0 << "0110001";
        // Read from the left, 1111011 shows all but the fifth, downloadVoice, because the voice
        // state 1 means installed. Once the book is installed too, the download button and the
        // pack line go as well.
        QTest::newRow("book to download") << false << 0 << 0 << 1 << "1111011";
        QTest::newRow("book and voice installed") << false << 0 << 1 << 1 << "1110001";
        QTest::newRow("book downloading") << false << 0 << 2 << 0 << "1111111";
        // A book with chapters keeps just its star and loses even the frame of the buttons. A
        // collection, type 2, can be downloaded but has no learn or play button.
        QTest::newRow("book with chapters, installed") << false << 1 << 1 << 1 << "1000000";
        QTest::newRow("collection to download") << false << 2 << 0 << 1 << "1001011";
    }

    void visibilityMatrix()
    {
        QFETCH(bool, notebook);
        QFETCH(int, type);
        QFETCH(int, state);
        QFETCH(int, voiceState);
        QFETCH(QString, visible);
        DataFixture fixture;
        addPackThree(fixture);
        QString id = QStringLiteral("book1");
        // A notebook's id comes from the fixture, while a book is added under the fixed id with
        // the row's type.
        if (notebook)
            id = fixture.addNotebookUser();
        else
            fixture.addBook(id, "A book", 3, 1, "3", type);
        VokBookBarView bar(nullptr, agentWith(state, voiceState));
        bar.setBook(id);
        QString seen;
        // The order of the names gives each digit its meaning and must stay that of the column's
        // comment.
        for (const char* name : {"fav", "learn", "play", "download", "downloadVoice", "pack", "bookBarButtonsFrame"})
            seen += shown(&bar, name) ? '1' : '0';
        QCOMPARE(seen, visible);
        // The download button is checked exactly while the book's download runs, even where the
        // button is hidden.
        QCOMPARE(child<QPushButton>(&bar, "download")->isChecked(), state == 2);
        if (shown(&bar, "pack")) {
            QVERIFY(child<QLabel>(&bar, "pack")->text().contains("Pack 3"));
            QVERIFY(child<QLabel>(&bar, "packSize")->text().contains("Voices Pack"));
        }
    }

    void twoFavoriteClicksInOneSecondChangeItOnce()
    {
        DataFixture fixture;
        // The bar's time comes from this clock, so the second between clicks passes without
        // waiting.
        FakeClock clock;
        fixture.addBook("book1", "A book", 3, 1, "3", 0);
        VokBookBarView bar(nullptr, agentWith(0, 1));
        bar.setBook("book1");
        QSignalSpy changed(&bar, &VokBookBarView::favoriteChanged);
        auto* fav = child<QToolButton>(&bar, "fav");
        const QString uid = AppPref::instance()->currentUserId();

        fav->click();
        clock.advanceMsecs(400);
        // At 400 ms this click is ignored. Qt has already toggled the checkable button by then, so
        // the bar has to check it again, which the isChecked test below confirms.
        fav->click();
        QCOMPARE(changed.count(), 1);
        QVERIFY(VokFavBook::instance()->isFav(uid, "book1"));
        QVERIFY(fav->isChecked());

        // Now 1400 ms after the first click and 1000 after the second, the click counts again.
        clock.advanceMsecs(1000);
        fav->click();
        QCOMPARE(changed.count(), 2);
        QVERIFY(!VokFavBook::instance()->isFav(uid, "book1"));
        QVERIFY(!fav->isChecked());
        // The tooltip names what the next click would do, so it offers to add the book once it is
        // no favourite.
        QCOMPARE(fav->toolTip(), QStringLiteral("Add to Favorite"));
    }

    // The skin draws the star from the button's checked state: a star
    // clicked on a shown bar fills, and empties again, at once.
    void theStarShowsTheFavouriteAtOnce()
    {
        QVERIFY(VokTest::selectShippedSkin());
        DataFixture fixture;
        FakeClock clock;
        fixture.addBook("book1", "A book", 3, 1, "3", 0);
        VokBookBarView bar(nullptr, agentWith(0, 1));
        bar.setBook("book1");
        bar.show();
        // The picture is read once the window is exposed, when the skin has been applied to the
        // button.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto* fav = child<QToolButton>(&bar, "fav");
        // Without further arguments pixmap gives the icon's picture for the Off state, whatever
        // the button's own state is. The image therefore changes only if the icon itself is
        // exchanged.
        const auto star = [fav] { return fav->icon().pixmap(fav->iconSize()).toImage(); };
        const QImage empty = star();
        QVERIFY(!empty.isNull());

        fav->click();
        QVERIFY(fav->isChecked());
        QVERIFY2(star() != empty, "a favourite shows the filled star");
        // Steps over the one second in which a further click would be ignored.
        clock.advanceMsecs(1000);
        fav->click();
        QVERIFY(!fav->isChecked());
        QCOMPARE(star(), empty);
    }

    // A click toggles the button before the agent is asked. With state 0 it becomes checked and a
    // refused start must uncheck it; with state 2 it becomes unchecked and a refused cancel must
    // check it again.
    void refusedRequestsPutTheButtonBack_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("checked");
        QTest::newRow("start accepted") << 0 << true << true;
        QTest::newRow("start refused") << 0 << false << false;
        QTest::newRow("cancel accepted") << 2 << true << false;
        QTest::newRow("cancel refused") << 2 << false << true;
    }

    void refusedRequestsPutTheButtonBack()
    {
        QFETCH(int, state);
        QFETCH(bool, accept);
        QFETCH(bool, checked);
        DataFixture fixture;
        fixture.addBook("book1", "A book", 3, 1, "3", 0);
        VokBookBarView bar(nullptr, agentWith(state, 1, accept));
        bar.setBook("book1");
        auto* download = child<QPushButton>(&bar, "download");
        download->click();
        QCOMPARE(download->isChecked(), checked);
        QVERIFY(!download->isHidden());
        auto* agent = static_cast<FakeAgent*>(bar.agent());
        // One click must lead to one request, be it a start or a cancel. The cast holds because
        // the bar was built with a FakeAgent.
        QCOMPARE(agent->starts.size() + agent->cancels.size(), 1);
    }

    void progressReachesOnlyItsButton()
    {
        DataFixture fixture;
        addPackThree(fixture);
        fixture.addBook("book1", "A book", 3, 1, "3", 0);
        VokBookBarView bar(nullptr, agentWith(2, 2));
        bar.setBook("book1");
        // The bar takes its pack from the book, which was added with pack 3. Signals are compared
        // with this number.
        QCOMPARE(bar.packId(), 3);
        auto* download = child<QPushButton>(&bar, "download");
        auto* voice = child<QPushButton>(&bar, "downloadVoice");
        QSignalSpy finished(&bar, &VokBookBarView::syncPackFinished);

        // Pack 4 is not the bar's pack, so its progress and its end must change neither text nor
        // visibility, nor be passed on.
        emit bar.agent()->packDonwloadProgress(4, 30);
        emit bar.agent()->packDownloadSyncFinished(4);
        QCOMPARE(download->text(), QStringLiteral("Download Pack"));
        QVERIFY(!download->isHidden());
        QCOMPARE(finished.count(), 0);

        emit bar.agent()->packDonwloadProgress(3, 30);
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 30%"));
        // A negative number goes to the voice button, here even -17 and later -99 though the bar's
        // pack is 3. The book's button keeps its 30%.
        emit bar.agent()->packDonwloadProgress(-17, 45);
        QCOMPARE(voice->text(), QStringLiteral("Download Voice Pack - 45%"));
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 30%"));

        // A cancelled download takes the percent off the title and unchecks the button, which
        // stays ready for another start.
        emit bar.agent()->packDownloadSyncCanceled(-99);
        QCOMPARE(voice->text(), QStringLiteral("Download Voice Pack"));
        QVERIFY(!voice->isChecked());

        // The end of the book's download is passed on and hides its button. The pack line stays,
        // because the voice pack is still missing.
        emit bar.agent()->packDownloadSyncFinished(3);
        QCOMPARE(finished.count(), 1);
        QVERIFY(download->isHidden());
        QVERIFY(shown(&bar, "pack"));
        // With both packs there, nothing is left to download and the pack line goes too. The frame
        // stays, as it also holds for learn and play.
        emit bar.agent()->packDownloadSyncFinished(-3);
        QVERIFY(voice->isHidden());
        QVERIFY(!shown(&bar, "pack"));
        QVERIFY(shown(&bar, "bookBarButtonsFrame"));
    }

    // A bar filled while its downloads run (started on another page, or on
    // this bar before it showed another book) shows them with their percent;
    // a bar for a book with nothing running shows the plain titles again.
    void downloadsUnderWayShowTheirPercent()
    {
        DataFixture fixture;
        addPackThree(fixture);
        fixture.addBook("book1", "A book", 3, 1, "3", 0);
        fixture.addBook("book2", "Another book", 3, 1, "3", 0);
        FakeAgent* agent = agentWith(2, 2);
        // Set before setBook, so the percents come from asking the agent and not from a signal.
        agent->percent = 40;
        agent->voicePercent = 15;
        VokBookBarView bar(nullptr, agent);
        bar.setBook("book1");
        auto* download = child<QPushButton>(&bar, "download");
        auto* voice = child<QPushButton>(&bar, "downloadVoice");
        QVERIFY(download->isChecked());
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 40%"));
        QVERIFY(voice->isChecked());
        QCOMPARE(voice->text(), QStringLiteral("Download Voice Pack - 15%"));

        // Both books belong to pack 3 and the states are still 2, so the button stays checked. At
        // 0 percent and with no bytes known the title is plain, and no text from book1 may remain.
        agent->percent = 0;
        agent->voicePercent = 0;
        bar.setBook("book2");
        QVERIFY(download->isChecked());
        QCOMPARE(download->text(), QStringLiteral("Download Pack"));
        QCOMPARE(voice->text(), QStringLiteral("Download Voice Pack"));
    }

    // Downloads whose length the server does not say have no percent: the
    // buttons show their bytes so far, as they come and when the bar is
    // filled while they run; another pack's bytes reach neither.
    void downloadsOfUnknownLengthShowTheirBytes()
    {
        DataFixture fixture;
        addPackThree(fixture);
        fixture.addBook("book1", "A book", 3, 1, "3", 0);
        FakeAgent* agent = agentWith(2, 2);
        // A percent of 0 together with a known number of bytes makes the button show the bytes:
        // 700 * 1024 gives 700 KB, and 5 * 1024 * 1024 gives 5.00 MB with two decimals.
        agent->percent = 0;
        agent->bytes = 700 * 1024;
        agent->voicePercent = 0;
        agent->voiceBytes = 5 * 1024 * 1024;
        VokBookBarView bar(nullptr, agent);
        bar.setBook("book1");
        auto* download = child<QPushButton>(&bar, "download");
        auto* voice = child<QPushButton>(&bar, "downloadVoice");
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 700 KB"));
        QCOMPARE(voice->text(), QStringLiteral("Download Voice Pack - 5.00 MB"));

        emit agent->packDownloadReceived(4, 100);
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 700 KB"));
        // The agent's own fields still hold the old numbers, so 2.00 MB can only come from the
        // signal.
        emit agent->packDownloadReceived(3, 2 * 1024 * 1024);
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 2.00 MB"));
        emit agent->packDownloadReceived(-3, 6 * 1024 * 1024);
        QCOMPARE(voice->text(), QStringLiteral("Download Voice Pack - 6.00 MB"));
    }

    void learnMakesTheBookCurrent()
    {
        DataFixture fixture;
        fixture.addBook("book1", "A book", 3, 1, "3", 0);
        VokBookBarView bar(nullptr, agentWith(0, 1));
        bar.setBook("book1");
        // The spy must be connected before the click, because the signal is emitted during it. The
        // same click also stores the book as the current one in AppPref.
        QSignalSpy learn(&bar, &VokBookBarView::learn);
        child<QPushButton>(&bar, "learn")->click();
        QCOMPARE(learn.count(), 1);
        QCOMPARE(AppPref::instance()->currentBookId(), QStringLiteral("book1"));
    }
};

VOK_TEST_MAIN(TestVokBookBarView)
#include "tst_vokbookbarview.moc"
