/*
 * Exercises four kinds of question card as real widgets on top of a fake sound backend and small
 * packs that init() writes to a temporary data set. A test reads a krecord from such a pack, hands
 * it to a card together with options or a saved answer, and calls showQuestion(), after which
 * labels, option frames and signals can be checked. User input is imitated by sending mouse or key
 * events straight to widgets, or by emitting the card's own signals. The singletons, the installed
 * fake player and the random seed are shared by the whole process, so cleanup() puts them back
 * after each test.
 */
#include <memory>
#include <set>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QToolButton>

#include "audiochoicequestion.h"
#include "audioplayer.h"
#include "cardfixture.h"
#include "cardmedia.h"
#include "choiceview.h"
#include "dictationprompter.h"
#include "dictationquestion.h"
#include "downloader.h"
#include "fakesoundplayer.h"
#include "imagepanel.h"
#include "mediafixture.h"
#include "normalquestion.h"
#include "picturechoicequestion.h"
#include "speaker.h"
#include "vokrandom.h"

using VokTest::CardItem;
using VokTest::DataFixture;

namespace {

// A text counts as hidden only when the label's style sheet is exactly this string. The label
// itself may still be a visible widget and its text() stays readable, so tests can compare a text
// while it is hidden. Any other style sheet counts as shown, so a change in how the cards word
// this rule has to be made here too.
bool textShown(const QLabel* label)
{
    return label->styleSheet() != QLatin1String("color: transparent");
}

// Delivers a press synchronously to this very widget, without hit testing, so the card need not be
// on screen. No release follows: what the tests expect has to happen on the press alone.
void press(QWidget* widget)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Feeds keys directly to keyInput(), past focus and shortcut handling. Each entry is one
// lower-case letter from a to z or "<LEFT>", and must not be empty because its first character is
// read. The key code is counted from 'a': "c" gives Key_A + 2, which is Key_C. An upper-case
// letter would give a wrong code.
void typeInto(DictationQuestion& card, const QStringList& keys)
{
    for (const QString& key : keys) {
        const bool left = key == QLatin1String("<LEFT>");
        const QChar c = key.at(0);
        QKeyEvent event(QEvent::KeyPress, left ? int(Qt::Key_Left) : Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier,
                        left ? QString() : key);
        card.keyInput(&event);
    }
}

} // namespace

// The listening, listening-choice, picture-choice and dictation cards: where
// the asked krecord's option goes (drawn afresh or kept from a saved exam),
// which texts the listening card shows and hides, and how the dictation
// card takes keys and reports a word the user peeked at.
class TestAudioCards : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    // Ids of the two packs init() writes. They must differ, since cardKrecord() looks a card up by
    // pack id and number.
    const QString m_words = QStringLiteral("5b00000000000000000000c1");
    const QString m_clips = QStringLiteral("5b00000000000000000000c2");
    static constexpr int WordKbase = 7; // kind 0
    static constexpr int ClipKbase = 9; // kind 2

    // Numbers start at 1 and follow the order of the list in init(): word(1) is "Haus", the sound
    // krecord, and word(6) is "Cat", the one with a soundmark.
    VokKrecord word(int id) { return VokTest::cardKrecord(m_words, id); }
    // Takes words 2, 3, 4 and so on, so the asked word 1 is never among its own distractors. The
    // pack holds six words, which limits count to 5.
    QVector<QuestionBase*> distractors(int count)
    {
        QVector<QuestionBase*> cards;
        for (int i = 0; i < count; ++i) {
            auto* card = new NormalQuestion(0, nullptr);
            card->setKrecord(word(2 + i));
            cards << card;
        }
        return cards;
    }
    // A listening-choice (audio) or picture-choice card for word 1.
    std::unique_ptr<QuestionBase> choiceCard(const QString& kind, int mode, int distractorCount)
    {
        // Any kind other than "audio" gives a picture card. The card is returned with krecord and
        // options set but not yet shown, so a test can still set rightAnswer or the number of
        // tries before showQuestion().
        std::unique_ptr<QuestionBase> card;
        if (kind == QLatin1String("audio"))
            card.reset(new AudioChoiceQuestion(mode, nullptr));
        else
            card.reset(new PictureChoiceQuestion(mode, nullptr));
        card->setKrecord(word(1));
        card->setOptions(distractors(distractorCount));
        return card;
    }
    static ChoiceView* viewOf(QuestionBase* card)
    {
        // The cast back to a picture card is unchecked, so only cards made by choiceCard() may be
        // passed in.
        if (auto* audio = qobject_cast<AudioChoiceQuestion*>(card))
            return audio->view();
        return static_cast<PictureChoiceQuestion*>(card)->view();
    }

private slots:
    void initTestCase()
    {
        // Runs once, before the first init(), while the packs and the fake player are set up anew
        // for each test.
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
    }

    void init()
    {
        // The fake has to be in place before a card creates its player, because
        // listeningCardStopsForAnotherQuestionType() casts that player to FakeSoundPlayer.
        FakeSoundPlayer::install();
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(WordKbase, 1, 1);
        m_fixture->addKbase(ClipKbase, 3, 1);
        // Points the server at a port of the local machine, so a request built on this domain does
        // not leave it.
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:1/"));
        QList<CardItem> words;
        const QList<QPair<QString, QString>> pairs = {
            {"Haus", "house"}, {"Baum", "tree"}, {"Hund", "dog"}, {"Katze", "cat"}, {"Maus", "mouse"},
            {"Cat", "n. a small animal;a pet"}};
        for (const auto& pair : pairs) {
            CardItem item;
            item.question = pair.first;
            item.answer = pair.second;
            // Only "Cat" gets a soundmark. The dictation test expects it on the label in brackets,
            // as "[kæt]", although it is stored without them.
            item.notes1 = pair.first == QLatin1String("Cat") ? QStringLiteral("kæt") : QString();
            words << item;
        }
        // The list counts from 0 and krecords from 1, so this makes word(1) the sound krecord of
        // type 6. The other words keep the type CardItem gives them.
        words[0].qtype = 6;
        VokTest::makeCardPack(*m_fixture, 2, m_words, words, WordKbase);
        CardItem clip;
        // The markup makes this a krecord of type 17. Only "Bonjour", the text outside the markup,
        // is expected on a label.
        clip.question = QStringLiteral("[[audio(bonjour.mp3)]] Bonjour");
        clip.answer = QStringLiteral("Hello");
        VokTest::makeCardPack(*m_fixture, 3, m_clips, {clip}, ClipKbase);
    }

    void cleanup()
    {
        // The singletons go first, while the fake player and the data set they may still use
        // exist. The reseed at the end undoes the fixed seed of choicePosition(), which would
        // otherwise carry over into later tests.
        VokSingletons::destroyAll();
        FakeSoundPlayer::uninstall();
        m_fixture.reset();
        VokRandom::reseed();
    }

    // A saved position of -1 means that none was kept, and an expected -1 that the position must
    // vary. With three distractors the valid positions are 0 to 3, so a saved 3 is kept while a
    // saved 9 falls back to 0.
    void choicePosition_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("expected");
        QTest::newRow("listening, fresh, learning") << "audio" << 3 << -1 << -1;
        QTest::newRow("listening, fresh, evaluation") << "audio" << 5 << -1 << -1;
        QTest::newRow("listening, saved exam position") << "audio" << 4 << 2 << 2;
        QTest::newRow("listening, saved last position") << "audio" << 4 << 3 << 3;
        QTest::newRow("listening, saved beyond the options") << "audio" << 4 << 9 << 0;
        QTest::newRow("pictures, fresh, learning") << "picture" << 3 << -1 << -1;
        QTest::newRow("pictures, saved exam position") << "picture" << 4 << 1 << 1;
    }
    void choicePosition()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(int, saved);
        QFETCH(int, expected);
        // Gives word 1 a sound file before the card loads it, so the listening rows do not depend
        // on a download.
        VokTest::giveLocalSound(word(1));
        // A fixed seed makes the draws the same in each run, so the check for at least three
        // positions cannot fail by chance now and then.
        VokRandom::setSeed(11);
        auto card = choiceCard(kind, mode, 3);
        // Set once, before the first showing, and not reset inside the loop. A card that kept its
        // first draw for later showings would therefore end with a single position and fail the
        // fresh rows.
        card->rightAnswer = saved;
        ChoiceView* view = viewOf(card.get());
        std::set<int> positions;
        for (int showing = 0; showing < 40; ++showing) {
            card->showQuestion();
            const int at = view->correctIndex();
            // This has to come before the lookup below: at() with -1 or 4 would stop the whole
            // program instead of failing one row.
            QVERIFY2(at >= 0 && at <= 3, qPrintable(QString::number(at)));
            QCOMPARE(view->options().at(at), card.get());
            // Three distractors and the asked card. Checking it on each of the 40 showings catches
            // a card that adds itself to its options again every time.
            QCOMPARE(view->options().size(), 4);
            positions.insert(at);
        }
        // One collected position means that all 40 showings agreed, which is the rule for a
        // position kept from an exam.
        if (expected >= 0) {
            QCOMPARE(int(positions.size()), 1);
            QCOMPARE(*positions.begin(), expected);
        } else {
            QVERIFY2(positions.size() >= 3, "a fresh card draws its position anew with each showing");
        }
        // After 40 showings there are still four frames, so a new showing replaces the old frames
        // and does not add to them.
        QCOMPARE(view->optionFrames().size(), 4);
    }

    void choiceWithoutDistractorsShowsNoOptions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("listening") << "audio";
        QTest::newRow("pictures") << "picture";
    }
    void choiceWithoutDistractorsShowsNoOptions()
    {
        QFETCH(QString, kind);
        auto card = choiceCard(kind, 3, 0);
        card->showQuestion();
        // With no distractors even the asked card gets no frame, and the view is left without a
        // parent, so it is not part of the card.
        QVERIFY(viewOf(card.get())->optionFrames().isEmpty());
        QVERIFY(!viewOf(card.get())->parent());
    }

    void choiceCardsJudgeLikeTheExamCard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("listening") << "audio";
        QTest::newRow("pictures") << "picture";
    }
    void choiceCardsJudgeLikeTheExamCard()
    {
        QFETCH(QString, kind);
        auto card = choiceCard(kind, 4, 3);
        // Positions count from 0, so the second option is the right one. One allowed try makes the
        // first selection final.
        card->rightAnswer = 1;
        card->setMaxTryTimes(1);
        card->showQuestion();
        QSignalSpy finished(card.get(), &QuestionBase::manualInputFinish);
        QSignalSpy selected(card.get(), &QuestionBase::optionItemSelected);
        // Stands for choosing an option with the keyboard. Option 1 equals rightAnswer, so
        // manualInputFinish must carry true.
        emit card->optionItemSelectedByKey(1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(card->userAnswer, 1);
        // One answer counts in this exam.
        press(viewOf(card.get())->optionFrames().at(2));
        // The press on the third frame comes after the only try is used up: neither a second
        // report nor a changed userAnswer may follow.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(card->userAnswer, 1);
    }

    void pictureChoiceFitsItsPictures()
    {
        auto card = choiceCard(QStringLiteral("picture"), 3, 3);
        card->showQuestion();
        // Called after showQuestion(), as the frames to be sized exist only then. In an area of
        // 560 by 420 each frame becomes 268 by 201. Two side by side take 536 and two above each
        // other 402, which leaves 24 and 18 for gaps, and each frame keeps the 4:3 shape of the
        // area.
        card->createImagePanel(QSize(560, 420));
        const QVector<QFrame*> frames = viewOf(card.get())->optionFrames();
        QCOMPARE(frames.size(), 4);
        for (QFrame* frame : frames) {
            QCOMPARE(frame->size(), QSize(268, 201));
            QVERIFY(frame->findChild<ImagePanel*>());
        }
        QLabel* prompt = static_cast<PictureChoiceQuestion*>(card.get())->promptLabel();
        QCOMPARE(prompt->text(), QStringLiteral("Haus"));
        QSignalSpy appeared(card.get(), &QuestionBase::answerDidAppear);
        // The prompt works as a switch: the first press shows the answer and announces it with
        // answerDidAppear, the second takes it back.
        press(prompt);
        QVERIFY(card->answerShown);
        QCOMPARE(appeared.count(), 1);
        press(prompt);
        QVERIFY(!card->answerShown);
    }

    // The expected texts are those of the labels, not of the krecord's fields. For the clip the
    // two are swapped: the answer label holds "Bonjour" from the question, and the question label
    // holds "Hello" from the answer.
    void listeningCardTexts_data()
    {
        QTest::addColumn<bool>("clip");
        QTest::addColumn<QString>("answerText");
        QTest::addColumn<QString>("questionText");
        QTest::addColumn<bool>("questionLabelShownWithAnswer");
        QTest::newRow("a sound krecord (type 6)") << false << "house" << "Haus" << true;
        QTest::newRow("a question with audio markup (type 17) shows its answer in the question's place")
            << true << "Bonjour" << "Hello" << false;
    }
    void listeningCardTexts()
    {
        QFETCH(bool, clip);
        QFETCH(QString, answerText);
        QFETCH(QString, questionText);
        QFETCH(bool, questionLabelShownWithAnswer);
        const VokKrecord k = clip ? VokTest::cardKrecord(m_clips, 1) : word(1);
        AudioQuestion card(3, nullptr);
        card.setKrecord(k);
        card.showQuestion();
        QCOMPARE(card.answerLabel()->text(), answerText);
        QCOMPARE(card.questionLabel()->text(), questionText);
        // The text is set but transparent until showAnswer(true, ...) is called, and it becomes
        // transparent again when the answer is turned back.
        QVERIFY(!textShown(card.answerLabel()));
        QCOMPARE(card.player()->parent(), &card);
        card.showAnswer(true, false, false);
        QVERIFY(textShown(card.answerLabel()));
        // Uses isHidden() and not isVisible(), because this card is never put on screen and
        // isVisible() would be false for every child.
        QCOMPARE(!card.questionLabel()->isHidden(), questionLabelShownWithAnswer);
        card.showAnswer(false, false, false);
        QVERIFY(!textShown(card.answerLabel()));
    }

    void listeningCardShowsTheWordWhenThereIsNoSound_data()
    {
        QTest::addColumn<bool>("failsAtOnce");
        QTest::newRow("the download fails later") << false;
        QTest::newRow("no sound can even be asked for") << true;
    }
    void listeningCardShowsTheWordWhenThereIsNoSound()
    {
        // The failure can reach the card in two ways: during loading, when kbiid 0 leads to no
        // voice path, or later as a signal with the krecord's _id. Both must end in the same
        // state.
        QFETCH(bool, failsAtOnce);
        VokKrecord k = word(1);
        if (failsAtOnce)
            k.kbiid = 0; // no voice path: the player hears of the failure while it loads
        AudioQuestion card(3, nullptr);
        card.setKrecord(k);
        card.showQuestion();
        if (!failsAtOnce) {
            QVERIFY(!textShown(card.answerLabel()));
            emit Downloader::instance()->downLoadError(k._id);
        }
        QVERIFY(card.soundMissing());
        QVERIFY(textShown(card.answerLabel()));
        // The text is shown as a substitute for the sound. It must not count as the user having
        // seen the answer, so answerShown stays false.
        QVERIFY(!card.answerShown);
        // The learn page turns a new card to its question side.
        card.showAnswer(false, false, false);
        // Turning to the question side would normally hide this text again. With the sound missing
        // it has to stay, or the card would have nothing to ask with.
        QVERIFY(textShown(card.answerLabel()));
        QVERIFY(!textShown(card.questionLabel()));
    }

    void listeningCardStopsForAnotherQuestionType()
    {
        // Checked because without the file nothing would be played and the play count below would
        // be 0 for the wrong reason.
        QVERIFY(VokTest::giveLocalSound(word(1)));
        AudioQuestion card(3, nullptr);
        card.setKrecord(word(1));
        card.showQuestion();
        auto* player = qobject_cast<FakeSoundPlayer*>(card.player()->mediaObject());
        QVERIFY(player);
        QCOMPARE(player->playCount, 1);
        player->setTotal(1200);
        QVERIFY(card.player()->isPlaying());
        card.prepareQtypeChange();
        QVERIFY(!card.player()->isPlaying());
        QCOMPARE(player->state(), VokSoundPlayer::PausedState);
        card.togglePlay();
        // The single pause is the one from prepareQtypeChange(). Toggling a player that is already
        // paused must not pause it a second time.
        QCOMPARE(player->pauseCount, 1);
    }

    void listeningDetailView()
    {
        // In mode 2 the answer text and the question label are there right after showQuestion(),
        // with no call to showAnswer(). The notes have to be in the krecord before setKrecord(),
        // which hands them to the card.
        AudioQuestion card(2, nullptr);
        VokKrecord k = word(1);
        k.notes = QStringLiteral("a building to live in");
        card.setKrecord(k);
        card.showQuestion();
        QVERIFY(card.notesLabel());
        QCOMPARE(card.notesLabel()->text(), k.notes);
        QVERIFY(!card.findChild<QFrame*>("questionButtonsFrame")->isHidden());
        QVERIFY(textShown(card.answerLabel()));
        QVERIFY(!card.questionLabel()->isHidden());
    }

    // "reported" is the flag manualInputFinish carries. A look counts against the user only while
    // a complete but wrong word stands there: "cot", look, corrected to "cat" reports false,
    // whereas a look at the empty card still lets "cat" report true.
    void dictationReportsAPeekedWordAsFailed_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("peek");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("reported");
        using L = QStringList;
        QTest::newRow("typed right without looking") << L{} << false << L{"c", "a", "t"} << true;
        QTest::newRow("looked while the word was red, then corrected")
            << L{"c", "o", "t"} << true << L{"<LEFT>", "a"} << false;
        // After "cot" one step left and an "a" must hit the middle letter. The first report then
        // carries true, so the wrong word itself was not reported.
        QTest::newRow("corrected without looking") << L{"c", "o", "t"} << false << L{"<LEFT>", "a"} << true;
        QTest::newRow("looked before typing") << L{} << true << L{"c", "a", "t"} << true;
    }
    void dictationReportsAPeekedWordAsFailed()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, peek);
        QFETCH(QStringList, after);
        QFETCH(bool, reported);
        DictationQuestion card(3, nullptr);
        // The krecord's word is "Cat" but the keys spell "cat", so the comparison has to ignore
        // case.
        card.setKrecord(word(6));
        card.showQuestion();
        QSignalSpy finished(&card, &QuestionBase::manualInputFinish);
        typeInto(card, before);
        // Showing the answer and turning it back is what makes a peek. The text is hidden again
        // before the typing goes on.
        if (peek) {
            card.showAnswer(true, false, false);
            card.showAnswer(false, false, false);
        }
        typeInto(card, after);
        // Waits with the event loop running, for up to two seconds, since the report need not
        // arrive within the last key's call.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 2000);
        QCOMPARE(finished.at(0).at(0).toBool(), reported);

        // The next showing forgets the peek.
        card.showQuestion();
        QVERIFY(!card.peeked());
        // The full word is typed again on the same card, which also shows that the new showing
        // emptied the cells and accepts a second report.
        typeInto(card, {"c", "a", "t"});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 2000);
        QCOMPARE(finished.at(1).at(0).toBool(), true);
    }

    // Each ";" of the meaning a dictation card asks for is followed by one
    // space, whether the meaning had one there or not.
    void dictationMeaningSpacesItsParts_data()
    {
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QString>("shown");
        QTest::newRow("without a space") << "n. a small animal;a pet" << "n. a small animal; a pet";
        QTest::newRow("with a space") << "n. a small animal; a pet" << "n. a small animal; a pet";
        QTest::newRow("several, spaced unevenly") << "v. to leave;  to give up;to quit"
                                                  << "v. to leave; to give up; to quit";
    }
    void dictationMeaningSpacesItsParts()
    {
        QFETCH(QString, meaning);
        QFETCH(QString, shown);
        DictationQuestion card(3, nullptr);
        VokKrecord krecord = word(6);
        // A dictation card asks with the krecord's answer and wants its question typed, so the
        // meaning goes into answer and is read back from the question label.
        krecord.answer = meaning;
        card.setKrecord(krecord);
        card.showQuestion();
        QCOMPARE(card.questionLabel()->text(), shown);
    }

    void dictationCardTakesLettersAndNeedsCtrlForHotKeys()
    {
        // Created on the heap because the host widget becomes its parent and deletes it. The host
        // sits in a unique_ptr, so both are freed even when a check leaves the test early.
        auto* card = new DictationQuestion(3, nullptr);
        std::unique_ptr<QWidget> host(new QWidget);
        card->setParent(host.get());
        card->speakable = true;
        card->setKrecord(word(6));
        card->showQuestion();
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));

        QVERIFY(card->ctrlKeyStyle());
        QCOMPARE(card->cardType, 19);
        QStringList keys;
        for (QShortcut* shortcut : card->shortcuts())
            keys << shortcut->key().toString();
        // Plain letters are needed for typing the word, so a shortcut on a bare "A" or "R" would
        // take keys away from it. Space is no letter and may stay a hot key.
        QVERIFY2(!keys.contains("A") && !keys.contains("R") && !keys.contains("1"), qPrintable(keys.join(' ')));
        QVERIFY2(keys.contains("Ctrl+R") && keys.contains("Space"), qPrintable(keys.join(' ')));
        QCOMPARE(card->findChild<QToolButton*>("speaker")->toolTip(), QStringLiteral("hotKey: Ctrl+R"));

        QCOMPARE(card->questionLabel()->text(), QStringLiteral("n. a small animal; a pet"));
        QVERIFY(textShown(card->questionLabel()));
        QCOMPARE(card->answerLabel()->text(), QStringLiteral("Cat"));
        QVERIFY(!textShown(card->answerLabel()));
        QVERIFY(!textShown(card->soundmarkLabel()));
        QCOMPARE(card->soundmarkLabel()->text(), QStringLiteral("[kæt]"));
        // One cell for each letter of "Cat".
        QCOMPARE(card->prompter()->cells().size(), 3);

        typeInto(*card, {"c", "a"});
        // Cells not yet filled read as spaces, so the text keeps the length of the word: two typed
        // letters of three give "ca" and one space.
        QCOMPARE(card->prompter()->typedText(), QStringLiteral("ca "));
        QKeyEvent shifted(QEvent::KeyPress, Qt::Key_T, Qt::ShiftModifier, QStringLiteral("T"));
        card->keyInput(&shifted);
        // A new QKeyEvent starts out accepted, so this proves that keyInput() actively ignored the
        // key with Shift and left it to others.
        QVERIFY(!shifted.isAccepted());
        QCOMPARE(card->prompter()->typedText(), QStringLiteral("ca "));

        press(card->questionLabel());
        QVERIFY(card->answerShown);
        QVERIFY(textShown(card->answerLabel()));
        QVERIFY(textShown(card->soundmarkLabel()));
        // The answer was shown while the word was still incomplete, not wrong, so the look is not
        // held against the user.
        QVERIFY(!card->peeked());
    }
};

// The Q_OBJECT class lives in this .cpp, so the moc file included below supplies its meta-object
// code. Without that include the program would not link.
VOK_TEST_MAIN(TestAudioCards)
#include "tst_audiocards.moc"
