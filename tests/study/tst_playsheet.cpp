#include <memory>

#include <QFileInfo>
#include <QIcon>
#include <QStyle>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>

#include "cardfixture.h"
#include "downloader.h"
#include "fakeclock.h"
#include "fakesoundplayer.h"
#include "learnfixture.h"
#include "mediafixture.h"
#include "playcardtemplate.h"
#include "playsheet.h"
#include "speaker.h"
#include "standinfixture.h"
#include "vokpainting.h"
#include "vokplaycontroller.h"
#include "vokutils.h"
#include "webfixture.h"
#include "webviewcontainer.h"

using VokTest::DataFixture;

namespace {
// Stands in for the web engine's render widget: a child of the view that
// tracks the mouse and takes the moves itself, so they never reach the view.
class RenderChild : public QWidget
{
public:
    explicit RenderChild(QWidget* parent)
        : QWidget(parent)
    {
        setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
};
} // namespace

// The auto-play page on a word book of three items (kbase of kind 0) and a
// text book of two (kind 1), with a quiet sound player and a clock the test
// sets: the interval setting and its steps, the pause after an item with
// and without its sound, the end with and without loop, a pause while the
// next item is due, the one-move-a-second rule, the button states, the
// stored order and the fading controls. Timers are fired, never waited for.
class TestPlaySheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<PlaySheet> m_page;
    const QString m_words = QStringLiteral("5b00000000000000000000d1");
    const QString m_texts = QStringLiteral("5b00000000000000000000d2");
    QString m_wordsPack;

    PlaySheet* page() { return m_page.get(); }
    FakeSoundPlayer* player() { return FakeSoundPlayer::made().isEmpty() ? nullptr : FakeSoundPlayer::made().last(); }
    static void fire(QTimer* timer)
    {
        QVERIFY(timer->isActive());
        timer->stop();
        QMetaObject::invokeMethod(timer, "timeout");
    }
    void playBook(const QString& bookId, int kbiid, int total)
    {
        page()->start(VokPlayController::AllItemsMode, bookId, kbiid, VokPlayController::NoLevel, total);
        QVERIFY(page()->isPlaying());
    }
    // The card reports that its animation ended.
    void animationEnds() { page()->onSchemeChanged(QStringLiteral("_animation_end_scheme")); }
    // Speaks the current item with its sound to the end.
    void speechEnds()
    {
        QVERIFY(player());
        QCOMPARE(player()->state(), VokSoundPlayer::PlayingState);
        player()->finish();
        QTRY_COMPARE(page()->speechState(), int(PlaySheet::SpeechDone));
    }
    void giveSounds(const QString& bookId, int count)
    {
        for (int id = 1; id <= count; ++id)
            QVERIFY(VokTest::giveLocalSound(VokTest::cardKrecord(bookId, id)));
    }
    QString shown() { return page()->currentKrecord().question; }
    // The krecord ids of the downloader's reports a spy caught.
    static QStringList reportedIds(const QSignalSpy& spy)
    {
        QStringList ids;
        for (const QVariantList& report : spy)
            ids << report.first().toString();
        return ids;
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        QVERIFY(VokTest::selectShippedSkin());
    }

    void init()
    {
        FakeSoundPlayer::install();
        VokTest::workOffline();
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 1, 1);
        m_fixture->addKbase(2, 1, 2);
        m_wordsPack = VokTest::makeLearnBook(*m_fixture, m_words, 3, 1, 2);
        VokTest::makeLearnBook(*m_fixture, m_texts, 2, 2, 3);
        VokTest::installCardPages(*m_fixture);
        // No server: a sound transfer fails at once.
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:1/"));
        AppPref::instance()->setValue(QStringLiteral("tts_url"), QString());
        for (const QString& key : {PlaySheet::loopKey(), PlaySheet::intervalKey(), PlaySheet::orderKey()})
            AppPref::instance()->remove(key);
        m_clock.reset(new FakeClock);
        m_page.reset(new PlaySheet);
        m_page->resize(800, 600);
    }

    void cleanup()
    {
        m_page.reset();
        m_clock.reset();
        m_fixture.reset();
        FakeSoundPlayer::uninstall();
    }

    void storedIntervalIsReadAndStepped_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("stepped");
        QTest::newRow("3 is no step: 2") << QVariant(3) << 2 << 5;
        QTest::newRow("nothing stored: 2") << QVariant() << 2 << 5;
        QTest::newRow("0") << QVariant(0) << 0 << 1;
        QTest::newRow("10 wraps to 0") << QVariant(10) << 10 << 0;
        QTest::newRow("not a number: 2") << QVariant(QStringLiteral("x")) << 2 << 5;
    }
    void storedIntervalIsReadAndStepped()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, read);
        QFETCH(int, stepped);
        if (stored.isValid())
            AppPref::instance()->setValue(PlaySheet::intervalKey(), stored);
        playBook(m_words, 1, 3);
        QCOMPARE(page()->interval(), read);
        QCOMPARE(page()->intervalButton()->property("index").toInt(), read);
        page()->intervalButton()->click();
        QCOMPARE(page()->interval(), stepped);
        QCOMPARE(AppPref::instance()->value(PlaySheet::intervalKey()).toInt(), stepped);
        QCOMPARE(page()->tipLabel()->text(), QStringLiteral("interval %1 second").arg(stepped));
    }

    // The next item follows the interval once speech and the card's
    // animation have both ended; a missing sound adds a second, two for a
    // text kbase, and shows why.
    void pauseAfterAnItem_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("textKbase");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("interval 2") << 2 << true << false << 2000;
        QTest::newRow("interval 0: half a second") << 0 << true << false << 500;
        QTest::newRow("no sound: one more second") << 2 << false << false << 3000;
        QTest::newRow("no sound, text kbase: two more") << 2 << false << true << 4000;
        QTest::newRow("no sound at interval 0") << 0 << false << false << 1000;
    }
    void pauseAfterAnItem()
    {
        QFETCH(int, interval);
        QFETCH(bool, sound);
        QFETCH(bool, textKbase);
        QFETCH(int, pauseMs);
        AppPref::instance()->setValue(PlaySheet::intervalKey(), interval);
        const QString book = textKbase ? m_texts : m_words;
        if (sound)
            giveSounds(book, 2);
        playBook(book, textKbase ? 2 : 1, 2);
        QCOMPARE(shown(), QStringLiteral("word1"));
        // A text is spoken when its card says it is shown.
        QCOMPARE(page()->maySpeak(), !textKbase);
        page()->onSchemeChanged(QStringLiteral("_speak_scheme_auto"));
        QVERIFY(page()->maySpeak());
        if (sound) {
            speechEnds();
        } else {
            QCOMPARE(page()->voiceState(), int(PlaySheet::VoiceWaitSound));
            // The wait for the download runs out: what is there is spoken.
            fire(page()->soundWaitTimer());
            QTRY_COMPARE(page()->speechState(), int(PlaySheet::SpeechMissing));
            QVERIFY(page()->tipLabel()->isVisibleTo(page()));
            QCOMPARE(page()->tipLabel()->text(), QStringLiteral("voice file not exists in local machine."));
        }
        QVERIFY(!page()->nextTimer()->isActive());
        animationEnds();
        QVERIFY(page()->nextTimer()->isActive());
        QCOMPARE(page()->nextTimer()->interval(), pauseMs);
        fire(page()->nextTimer());
        QCOMPARE(shown(), QStringLiteral("word2"));
    }

    // The item's recorded voice comes from the voice server (the stand-in,
    // its speech program saying the words it keeps recordings of) and is
    // played as soon as it arrives. A voice the server lacks is not asked
    // of the speech service: when the wait runs out the page says the sound
    // is missing and pauses longer.
    void recordedVoiceIsFetchedAndPlayed_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::newRow("the server has the recording") << true;
        QTest::newRow("the server lacks it") << false;
    }
    void recordedVoiceIsFetchedAndPlayed()
    {
        QFETCH(bool, recorded);
        QTemporaryDir root;
        const VokKrecord word1 = VokTest::cardKrecord(m_words, 1);
        VokKrecords* krecords = VokKrecords::instance();
        const QString voice = krecords->voicePath(krecords->voiceName(word1), word1);
        QVERIFY(voice.startsWith(QLatin1String("/books/")));
        if (recorded)
            QVERIFY(VokTest::writeFile(root.path() + "/voice/recordings.tsv", (voice.mid(1) + "\tde\tword1\n").toUtf8()));
        StandinOptions options;
        options.root = root.path().toStdString();
        // echo stands in for the speech program: what it prints is the sound.
        options.speechProgram = "echo";
        VokTest::StandinFixture standin(options);
        QVERIFY(standin.started());
        standin.recordRequests();
        AppPref::instance()->setValue(QStringLiteral("tts_url"), standin.baseUrl() + QStringLiteral("tts"));

        QSignalSpy arrived(Downloader::instance(), &Downloader::downLoadFininshed);
        QSignalSpy missing(Downloader::instance(), &Downloader::downLoadError);
        playBook(m_words, 1, 3);
        QCOMPARE(page()->voiceState(), int(PlaySheet::VoiceWaitSound));
        if (recorded) {
            // Played on arrival: the wait for it ends.
            QTRY_VERIFY(reportedIds(arrived).contains(word1._id));
            QCOMPARE(arrived.first(), QVariantList({word1._id, -1, true}));
            QCOMPARE(page()->voiceState(), int(PlaySheet::VoiceIdle));
            QVERIFY(!page()->soundWaitTimer()->isActive());
            speechEnds();
            QVERIFY(!page()->tipLabel()->isVisibleTo(page()));
            QFile file(AppPref::instance()->cachePath() + voice);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("-v de --stdout word1\n"));
        } else {
            QTRY_VERIFY(reportedIds(missing).contains(word1._id));
            // Nothing else is fetched for it while the page waits.
            QTRY_COMPARE(Downloader::instance()->runningCount(), 0);
            QVERIFY(!reportedIds(arrived).contains(word1._id));
            QCOMPARE(page()->voiceState(), int(PlaySheet::VoiceWaitSound));
            fire(page()->soundWaitTimer());
            QTRY_COMPARE(page()->speechState(), int(PlaySheet::SpeechMissing));
            QVERIFY(page()->tipLabel()->isVisibleTo(page()));
            QCOMPARE(page()->tipLabel()->text(), QStringLiteral("voice file not exists in local machine."));
        }
        QVERIFY(!standin.paths().contains(QStringLiteral("/tts")));
        animationEnds();
        QCOMPARE(page()->nextTimer()->interval(), recorded ? 2000 : 3000);
    }

    void endWithoutLoopStopsAndPlayStartsAgain()
    {
        giveSounds(m_words, 3);
        playBook(m_words, 1, 3);
        for (const char* word : {"word1", "word2", "word3"}) {
            QCOMPARE(shown(), QLatin1String(word));
            speechEnds();
            animationEnds();
            fire(page()->nextTimer());
        }
        QVERIFY(!page()->isPlaying());
        QCOMPARE(page()->tipLabel()->text(), QStringLiteral("Play finished."));
        QVERIFY(page()->tipLabel()->isVisibleTo(page()));
        QVERIFY(!page()->tipTimer()->isActive());
        QVERIFY(page()->property("play_finished").toBool());
        QCOMPARE(shown(), QStringLiteral("word3"));
        QVERIFY(!page()->playButton()->isChecked());

        m_clock->advanceSecs(1);
        page()->playButton()->click();
        QVERIFY(page()->isPlaying());
        QCOMPARE(page()->currentIndex(), 0);
        QCOMPARE(shown(), QStringLiteral("word1"));
        QVERIFY(!page()->tipLabel()->isVisibleTo(page()));
    }

    void loopWrapsToTheFirstItem()
    {
        AppPref::instance()->setValue(PlaySheet::loopKey(), true);
        giveSounds(m_words, 3);
        playBook(m_words, 1, 3);
        QVERIFY(page()->loopButton()->isChecked());
        m_clock->advanceSecs(1);
        page()->onToLastItem();
        QCOMPARE(shown(), QStringLiteral("word3"));
        // The speaker reports the item spoken.
        page()->onPlayEnded(page()->currentKrecord()._id, true);
        animationEnds();
        fire(page()->nextTimer());
        QVERIFY(page()->isPlaying());
        QCOMPARE(shown(), QStringLiteral("word1"));
    }

    // A step by hand leaves the previous item's waits behind: a next-item
    // timer would skip the item just shown, a sound wait would speak it a
    // second time, and a move that came due while paused would skip it on
    // the next play.
    void aStepByHandStopsThePreviousItemsWaits_data()
    {
        QTest::addColumn<QString>("pending");
        QTest::newRow("the next item due") << "next";
        QTest::newRow("waiting for the sound") << "sound";
        QTest::newRow("a move due while paused") << "paused";
    }
    void aStepByHandStopsThePreviousItemsWaits()
    {
        QFETCH(QString, pending);
        // Word 1 lacks its sound in the "sound" row only.
        if (pending != "sound")
            QVERIFY(VokTest::giveLocalSound(VokTest::cardKrecord(m_words, 1)));
        QVERIFY(VokTest::giveLocalSound(VokTest::cardKrecord(m_words, 2)));
        QVERIFY(VokTest::giveLocalSound(VokTest::cardKrecord(m_words, 3)));
        playBook(m_words, 1, 3);
        if (pending == "sound") {
            QCOMPARE(page()->voiceState(), int(PlaySheet::VoiceWaitSound));
            QVERIFY(page()->soundWaitTimer()->isActive());
        } else {
            speechEnds();
            animationEnds();
            QVERIFY(page()->nextTimer()->isActive());
        }
        if (pending == "paused") {
            page()->playButton()->click();
            fire(page()->nextTimer());
            QVERIFY(page()->property("canPlayNext").toBool());
        }
        const int plays = player() ? player()->playCount : 0;
        page()->onToNextItem();
        QCOMPARE(shown(), QStringLiteral("word2"));
        QVERIFY(!page()->nextTimer()->isActive());
        QVERIFY(!page()->soundWaitTimer()->isActive());
        QVERIFY(!page()->linkRetryTimer()->isActive());
        QVERIFY(!page()->property("canPlayNext").toBool());
        if (pending == "paused") {
            page()->playButton()->click();
            QCOMPARE(shown(), QStringLiteral("word2"));
        }
        // Word 2 is spoken once, and no old wait moves on from it.
        QTRY_VERIFY(player() && player()->state() == VokSoundPlayer::PlayingState);
        QCOMPARE(player()->playCount - plays, 1);
        QCOMPARE(shown(), QStringLiteral("word2"));
    }

    void pauseWhileTheNextItemIsDue()
    {
        giveSounds(m_words, 3);
        playBook(m_words, 1, 3);
        speechEnds();
        animationEnds();
        QVERIFY(page()->nextTimer()->isActive());
        page()->playButton()->click();
        QVERIFY(!page()->isPlaying());
        fire(page()->nextTimer());
        QVERIFY(page()->property("canPlayNext").toBool());
        QCOMPARE(shown(), QStringLiteral("word1"));
        // Playing again moves on at once.
        page()->playButton()->click();
        QVERIFY(page()->isPlaying());
        QCOMPARE(shown(), QStringLiteral("word2"));
        QVERIFY(!page()->property("canPlayNext").toBool());
    }

    void oneThrottledMoveASecond()
    {
        playBook(m_words, 1, 3);
        m_clock->advanceSecs(1);
        page()->onToNextItem();
        page()->onToNextItem();
        QCOMPARE(page()->currentIndex(), 2);
        page()->onToFirstItem();
        QCOMPARE(page()->currentIndex(), 0);
        page()->onToNextItem();
        // A second press within the same second is a double click.
        page()->onToFirstItem();
        QCOMPARE(page()->currentIndex(), 1);
        m_clock->advanceMsecs(999);
        page()->onToFirstItem();
        QCOMPARE(page()->currentIndex(), 1);
        m_clock->advanceMsecs(1);
        page()->onToFirstItem();
        QCOMPARE(page()->currentIndex(), 0);
    }

    void buttonStates_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("loop");
        // first, previous, play, next, last
        QTest::addColumn<QVector<bool>>("enabled");
        QTest::newRow("first of 3") << 3 << 0 << false << QVector<bool>{false, false, true, true, true};
        QTest::newRow("middle") << 3 << 1 << false << QVector<bool>{true, true, true, true, true};
        QTest::newRow("last of 3") << 3 << 2 << false << QVector<bool>{true, true, true, false, false};
        QTest::newRow("first of 3, loop") << 3 << 0 << true << QVector<bool>{false, true, true, true, true};
        QTest::newRow("last of 3, loop") << 3 << 2 << true << QVector<bool>{true, true, true, true, false};
        QTest::newRow("single item, loop") << 1 << 0 << true << QVector<bool>{false, false, true, false, false};
        QTest::newRow("no items") << 0 << -1 << false << QVector<bool>{false, false, false, false, false};
    }
    void buttonStates()
    {
        QFETCH(int, total);
        QFETCH(int, position);
        QFETCH(bool, loop);
        QFETCH(QVector<bool>, enabled);
        AppPref::instance()->setValue(PlaySheet::loopKey(), loop);
        QVector<int> ids;
        for (int id = 1; id <= total; ++id)
            ids << id;
        page()->startPlay(VokPlayController::AllItemsMode, m_words, 1, VokPlayController::NoLevel, total, ids, 0);
        if (position > 0) {
            m_clock->advanceSecs(1);
            page()->onToLastItem();
            if (position < total - 1) {
                m_clock->advanceSecs(1);
                page()->onToFirstItem();
                page()->onToNextItem();
            }
        }
        QCOMPARE(page()->currentIndex(), position);
        const QVector<bool> states{page()->firstButton()->isEnabled(), page()->previousButton()->isEnabled(),
                                   page()->playButton()->isEnabled(), page()->nextButton()->isEnabled(),
                                   page()->lastButton()->isEnabled()};
        QCOMPARE(states, enabled);
        if (total > 0)
            QCOMPARE(page()->progressLabel()->text(), QStringLiteral("%1 / %2").arg(position + 1).arg(total));
        else
            QCOMPARE(page()->progressBar()->value(), 0);
    }

    // The play button shows what a click does, whatever restyles it; the
    // count beside it reads in the skin's text colour on the control bar.
    void playButtonShowsWhatAClickDoes()
    {
        QVERIFY(VokTest::selectShippedSkin());
        auto skinImage = [](const char* name) {
            QString path = Vok::skinProperty(QLatin1String(name));
            if (QFileInfo(path).isRelative())
                path = Vok::applicationDir() + "/" + path;
            return QIcon(path).pixmap(QSize(20, 20)).toImage();
        };
        const QImage play = skinImage("item_play.png");
        const QImage pause = skinImage("audio_pause.png");
        QVERIFY(!play.isNull() && !pause.isNull() && play != pause);
        auto shown = [this] { return page()->playButton()->icon().pixmap(QSize(20, 20)).toImage(); };

        giveSounds(m_words, 3);
        playBook(m_words, 1, 3);
        QCOMPARE(shown(), pause);
        page()->playButton()->click();
        QVERIFY(!page()->isPlaying());
        QCOMPARE(shown(), play);
        page()->playButton()->click();
        QVERIFY(page()->isPlaying());
        page()->style()->unpolish(page()->playButton());
        page()->style()->polish(page()->playButton());
        QCOMPARE(shown(), pause);
        // At the end the button offers to play again.
        m_clock->advanceSecs(1);
        page()->onToLastItem();
        page()->onPlayEnded(page()->currentKrecord()._id, true);
        animationEnds();
        fire(page()->nextTimer());
        QCOMPARE(page()->tipLabel()->text(), QStringLiteral("Play finished."));
        QCOMPARE(shown(), play);

        const QColor text = page()->progressLabel()->palette().color(QPalette::WindowText);
        const QColor bar = page()->playerFrame()->palette().color(QPalette::Window);
        QVERIFY2(qAbs(qGray(text.rgb()) - qGray(bar.rgb())) > 100,
                 qPrintable(text.name() + " on " + bar.name()));
    }

    // A step button that cannot be used shows its glyph faint, on every
    // skin and after any restyle: the style's own disabled form pulls a
    // glyph towards white, which on a dark skin looks live.
    void stepIconsAreFaintWhenDisabled()
    {
        auto strongestAlpha = [](const QIcon& icon, QIcon::Mode mode) {
            const QImage image = icon.pixmap(QSize(20, 20), mode).toImage().convertToFormat(QImage::Format_ARGB32);
            int strongest = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    strongest = qMax(strongest, qAlpha(image.pixel(x, y)));
            }
            return strongest;
        };
        QVERIFY(VokTest::selectShippedSkin());
        playBook(m_words, 1, 3);
        QVERIFY(!page()->firstButton()->isEnabled());
        QVERIFY(page()->nextButton()->isEnabled());
        for (QToolButton* button : {page()->firstButton(), page()->previousButton(), page()->nextButton(),
                                    page()->lastButton()}) {
            page()->style()->unpolish(button);
            page()->style()->polish(button);
            const QIcon icon = button->icon();
            QVERIFY2(!icon.isNull(), qPrintable(button->objectName()));
            const int normal = strongestAlpha(icon, QIcon::Normal);
            QVERIFY2(normal > 200, qPrintable(button->objectName()));
            QVERIFY2(strongestAlpha(icon, QIcon::Disabled) < normal / 2, qPrintable(button->objectName()));
        }
    }

    void storedOrderPlaysBackwards()
    {
        AppPref::instance()->setValue(PlaySheet::orderKey(), 2);
        playBook(m_words, 1, 3);
        QCOMPARE(page()->orderButton()->property("order").toString(), QStringLiteral("reverse_order"));
        QCOMPARE(shown(), QStringLiteral("word3"));
        // The next order starts at its first item at once.
        page()->orderButton()->click();
        QCOMPARE(page()->orderMode(), 0);
        QCOMPARE(shown(), QStringLiteral("word1"));
        QCOMPARE(AppPref::instance()->value(PlaySheet::orderKey()).toInt(), 0);
    }

    // Between two cards the view is hidden while the next one loads: the
    // page shows the card's own colour there, not a light frame, and the
    // card is drawn on that colour too.
    void noLightFrameBetweenTwoCards()
    {
        m_page->show();
        playBook(m_words, 1, 3);
        // The engine's first document is in: the next one replaces it.
        QTRY_VERIFY_WITH_TIMEOUT(!page()->container()->findChild<QLabel*>(QStringLiteral("webLoading")), 20000);
        page()->onToNextItem();
        QCOMPARE(page()->currentIndex(), 1);
        QWidget* view = page()->container()->webView();
        QVERIFY2(view->isHidden(), "the view waits while the next card loads");
        const QImage frame = page()->webFrame()->grab().toImage();
        const QColor card(QLatin1String(PlayCardTemplate::Background));
        for (const QPoint& at : {QPoint(frame.width() / 2, frame.height() / 3), QPoint(5, 5)})
            QCOMPARE(QColor(frame.pixel(at)), card);
        QVERIFY(page()->renderedHtml().contains(QStringLiteral("background: %1;").arg(card.name())));
    }

    void itemIsShownEscapedOnTheCard()
    {
        // The store hands question and notes1 over as plain text: markup
        // written as entities in the pack reaches the page as literal tags.
        QVERIFY(m_fixture->exec(m_wordsPack,
                                QStringLiteral("update krecords set question = ?, notes1 = ? where id = 1"),
                                {QStringLiteral("&lt;b onclick=x&gt;word1&lt;/b&gt;"),
                                 QStringLiteral("&lt;img src=x onerror=notifier.signalNotify(1)&gt;")}));
        VokTest::closeFixtureFile(m_wordsPack);
        playBook(m_words, 1, 3);
        const QString html = page()->renderedHtml();
        QVERIFY(html.contains(QStringLiteral("&lt;b onclick=x&gt;word1&lt;/b&gt;")));
        QVERIFY(!html.contains(QStringLiteral("<b onclick")));
        QVERIFY(html.contains(QStringLiteral("&lt;img src=x onerror=notifier.signalNotify(1)&gt;")));
        QVERIFY(!html.contains(QStringLiteral("<img")));
        QVERIFY(!html.contains(QStringLiteral("_QUESTION_")));
    }

    void controlsFadeWhenIdleAndComeBackOnAMove()
    {
        page()->show();
        playBook(m_words, 1, 3);
        QVERIFY(page()->controlFrame()->isVisible());
        m_clock->advanceSecs(4);
        fire(page()->idleTimer());
        page()->idleTimer()->start();
        QVERIFY(!page()->fadeAnimation() || page()->fadeAnimation()->state() != QAbstractAnimation::Running);
        m_clock->advanceSecs(1);
        fire(page()->idleTimer());
        page()->idleTimer()->start();
        QPropertyAnimation* fade = page()->fadeAnimation();
        QVERIFY(fade);
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        QCOMPARE(fade->duration(), PlaySheet::FadeMs);
        fade->setCurrentTime(fade->duration());
        QVERIFY(!page()->controlFrame()->isVisible());
        QVERIFY(!page()->closeButton()->isVisible());

        // A small move is no activity; a move of ten pixels shows them.
        QMouseEvent small(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(page()->playerFrame(), &small);
        QVERIFY(!page()->controlFrame()->isVisible());
        QMouseEvent move(QEvent::MouseMove, QPointF(9, 6), QPointF(9, 6), QPointF(9, 6), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(page()->playerFrame(), &move);
        QVERIFY(page()->controlFrame()->isVisible());
        fade->setCurrentTime(fade->duration());
        QVERIFY(page()->controlFrame()->isVisible());
        // Paused, the controls stay.
        page()->playButton()->click();
        m_clock->advanceSecs(10);
        fire(page()->idleTimer());
        QCOMPARE(fade->state(), QAbstractAnimation::Stopped);
        QVERIFY(page()->controlFrame()->isVisible());
    }

    // The card is drawn in a child the engine gives the view once a page
    // loads, and again when it replaces it; a move over the card lands there.
    void controlsComeBackOnAMoveOverTheCard_data()
    {
        QTest::addColumn<bool>("remade");
        QTest::newRow("render child of the first page") << false;
        QTest::newRow("render child made again") << true;
    }
    void controlsComeBackOnAMoveOverTheCard()
    {
        QFETCH(bool, remade);
        page()->show();
        QWidget* view = page()->container()->webView();
        QPointer<QWidget> child = new RenderChild(view);
        playBook(m_words, 1, 3);
        if (remade) {
            delete child;
            child = new RenderChild(view);
        }
        child->setGeometry(view->rect());
        child->show();
        m_clock->advanceSecs(PlaySheet::IdleSeconds);
        fire(page()->idleTimer());
        QPropertyAnimation* fade = page()->fadeAnimation();
        QVERIFY(fade);
        fade->setCurrentTime(fade->duration());
        QVERIFY(!page()->controlFrame()->isVisible());

        const QPointF at(40, 30);
        QMouseEvent move(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(child, &move);
        QVERIFY(page()->controlFrame()->isVisible());
        QVERIFY(page()->closeButton()->isVisible());
        fade->setCurrentTime(fade->duration());
        // The move counts as activity: the controls stay for the next
        // idle time.
        m_clock->advanceSecs(PlaySheet::IdleSeconds - 1);
        page()->idleTimer()->start();
        fire(page()->idleTimer());
        QCOMPARE(fade->state(), QAbstractAnimation::Stopped);
        QVERIFY(page()->controlFrame()->isVisible());
    }

    void closingReleasesTheController()
    {
        playBook(m_words, 1, 3);
        QCOMPARE(VokPlayController::instance()->pendingUsers(), 1);
        page()->onToFirstItem();
        page()->closeSheet();
        QCOMPARE(VokPlayController::instance()->pendingUsers(), 0);
        QCOMPARE(VokPlayController::instance()->count(), 0);
        QVERIFY(!page()->isPlaying());
    }
};

VOK_TEST_MAIN_WEB(TestPlaySheet, QApplication)
#include "tst_playsheet.moc"
