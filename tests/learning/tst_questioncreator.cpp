/*
 * Exercises the question factory against a throwaway data fixture holding three kbases, a pack of
 * six words and a three-line poem. Before each test or data row the fixture is rebuilt and the
 * question type preference goes back to 0; afterwards the singletons and the fixture are torn
 * down, so rows don't depend on each other. The table-driven tests go from choosing a type,
 * through making a bare card, to filling it from a krecord. The later ones pass a saved map
 * through createQuestion or restoreExamQuestion, then read the resulting card and its choice view
 * or prompter. Mode, preference, level and stored type together decide the outcome, so a change to
 * the fixture's kbases or presentation words shifts many expected values.
 */
#include <memory>

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include "audiochoicequestion.h"
#include "cardfixture.h"
#include "cardmedia.h"
#include "choiceview.h"
#include "dictationquestion.h"
#include "examchoicequestion.h"
#include "fakesoundplayer.h"
#include "mediafixture.h"
#include "normalquestion.h"
#include "picturechoicequestion.h"
#include "questioncreator.h"
#include "recitequestion.h"
#include "reciteprompter.h"
#include "speaker.h"
#include "vokdbprefs.h"
#include "vokrandom.h"

using VokTest::CardItem;
using VokTest::DataFixture;

namespace {

// Kbases of the fixture: kind 0 (pronounced, with presentation words per
// level), kind 1 (pronounced 2) and kind 2 (not pronounced).
// (The shipped core database already holds kbases 1 to 3.)
constexpr int Words = 11;
constexpr int Sentences = 12;
constexpr int Clips = 13;

// Presentation words: level 0 swaps and hides answer and soundmark, level 1
// asks for a choice, level 2 hides only the answer; other levels take the
// default word 10.
const char* const WordSettings = R"({"target_view_schemes": {
    "0": {"question": 0, "answer": 0, "notes1": 0},
    "1": {"choice_question": 1},
    "2": {"answer": 0}}})";

// Tries the three choice cards in turn, since each has its own view() accessor. Any other card, or
// null, gives nullptr, and the callers use the result unchecked, so pass in choice cards.
ChoiceView* viewOf(QuestionBase* card)
{
    if (auto* exam = qobject_cast<ExamChoiceQuestion*>(card))
        return exam->view();
    if (auto* audio = qobject_cast<AudioChoiceQuestion*>(card))
        return audio->view();
    if (auto* picture = qobject_cast<PictureChoiceQuestion*>(card))
        return picture->view();
    return nullptr;
}

// Sends the press straight to the widget, so its handler has run by the time this returns and a
// signal spy can be read at once. The widget need not be shown, and no release follows.
void press(QWidget* widget)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Wraps the list as a QVector of VokKrecord, the variant type the factory accepts for prompts and
// interferent. A QVariantList in its place is ignored, as a later test checks.
QVariant krecords(const QVector<VokKrecord>& list)
{
    return QVariant::fromValue(list);
}

} // namespace

// The question factory: which card type a krecord gets in each display
// mode, which card each type makes, how a card is prepared, and how a saved
// exam or recite card is built and refilled with its prompts, options, try
// limit and right and chosen answers.
class TestQuestionCreator : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    const QString m_book = QStringLiteral("5b00000000000000000000e1");
    const QString m_poem = QStringLiteral("5b00000000000000000000e2");

    // Ids follow the order of the list in init(), counted from 1: word(1) is apple, word(3) is
    // cherry, word(5) is elder.
    VokKrecord word(int id) { return VokTest::cardKrecord(m_book, id); }
    // Poem lines also count from 1, so line(3) is "third line".
    VokKrecord line(int ord) { return VokTest::cardKrecord(m_poem, ord); }
    QVector<VokKrecord> words(std::initializer_list<int> ids)
    {
        QVector<VokKrecord> list;
        for (int id : ids)
            list << word(id);
        return list;
    }
    // The preference is stored as text, so the number is converted first. It steers learning mode
    // (3); the exam and detail view rows give the same types whatever it holds.
    static void setQuestionTypePreference(int value)
    {
        VokDbPrefs::instance()->setValue(QStringLiteral("qtype"), QString::number(value), 0);
    }
    // The card gets no parent, so the returned pointer is its sole owner. The map always arrives
    // as a valid variant, even when empty; tests that need an invalid one call createQuestion
    // directly.
    std::unique_ptr<QuestionBase> build(const VokKrecord& k, const QVariantMap& saved, int mode)
    {
        return std::unique_ptr<QuestionBase>(QuestionCreator::instance()->createQuestion(k, nullptr, saved, mode));
    }

private slots:
    // Runs once, before init() is first called. The krecord types are registered here because the
    // tests carry krecords inside variants.
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
    }

    // Qt Test calls this before each test function and again before each data row, so a row may
    // change preferences or cards without affecting the next.
    void init()
    {
        FakeSoundPlayer::install();
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(Words, 1, 1, 0, QString(), QString(), QString::fromLatin1(WordSettings));
        m_fixture->addKbase(Sentences, 1, 2);
        m_fixture->addKbase(Clips, 3, 0);
        // The server domain points back to the local machine, so fetching the content of a linked
        // item can't reach a real server.
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:1/"));
        QList<CardItem> items;
        // The order matters: it fixes the ids that word() takes. Answers are derived from the
        // question, so apple gets "fruit apple", which is what the option texts are compared with.
        for (const char* w : {"apple", "banana", "cherry", "damson", "elder", "fig"}) {
            CardItem item;
            item.question = QString::fromLatin1(w);
            item.answer = QStringLiteral("fruit %1").arg(QString::fromLatin1(w));
            items << item;
        }
        VokTest::makeCardPack(*m_fixture, 2, m_book, items, Words);
        VokTest::makePoemPack(*m_fixture, 3, m_poem, QStringLiteral("Poem"), QStringLiteral("Poet"),
                              {QStringLiteral("first line"), QStringLiteral("second line"),
                               QStringLiteral("third line")},
                              Sentences);
        // Preference 0 is the automatic choice, where the level's presentation word decides. Tests
        // that want another kind set it themselves.
        setQuestionTypePreference(0);
    }

    // The singletons are destroyed while the fixture still exists, and the fixture goes after
    // them. Keep this order when adding a step.
    void cleanup()
    {
        VokSingletons::destroyAll();
        FakeSoundPlayer::uninstall();
        m_fixture.reset();
        VokRandom::reseed();
    }

    // The rows fix an order of precedence: stored type, then link, then media markup, then the
    // mode with its preference and level. A linked item is the exception to the first step, as it
    // comes out plain even with a stored type.
    void questionType_data()
    {
        QTest::addColumn<int>("kbiid");
        QTest::addColumn<int>("qtype");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("preference");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("type");
        // The krecord's own media type comes first.
        QTest::newRow("stored picture wins in an exam") << Words << 1 << "p" << false << 4 << 0 << 0 << 1;
        // Preference 5 alone would give dictation (19) in learning, so the 4 shows that the stored
        // type is looked at first.
        QTest::newRow("stored recite wins over the learning choice") << Words << 4 << "r" << false << 3 << 5 << 0 << 4;
        QTest::newRow("stored sound wins in the detail view") << Sentences << 6 << "s" << false << 2 << 0 << 0 << 6;
        // The answer -1 stands for no card. Stored types 2 and 5 get it here although create()
        // does make a widget when given those numbers directly.
        QTest::newRow("stored fill-blank has no card") << Words << 2 << "f" << false << 3 << 0 << 0 << -1;
        QTest::newRow("stored blank-choice has no card") << Words << 5 << "b" << false << 4 << 0 << 0 << -1;
        QTest::newRow("stored type 7 has no card") << Words << 7 << "x" << false << 2 << 0 << 0 << -1;
        // The markup counts just under a kbase of kind 2. Here it gives 17, which create() turns
        // into the ordinary listening card; the same markup under kind 0 stays plain, as a later
        // row shows.
        QTest::newRow("audio markup under kind 2") << Clips << 0 << "[[audio(a.mp3)]] hi" << false << 4 << 0 << 0 << 17;
        QTest::newRow("image markup under kind 2 has no card") << Clips << 0 << "[[image(a.jpg)]]" << false << 3 << 0
                                                               << 0 << -1;
        QTest::newRow("plain text under kind 2 in an exam") << Clips << 0 << "word" << false << 4 << 0 << 0 << 0;
        QTest::newRow("audio markup under kind 0 stays plain") << Words << 0 << "[[audio(a.mp3)]]" << false << 2 << 0
                                                               << 0 << 0;
        // Linked items first fetch their content.
        QTest::newRow("linked content is plain whatever its stored type") << Words << 6 << "" << true << 4 << 0 << 0
                                                                          << 0;
        // Without the link, preference 5 would make this a dictation card (19).
        QTest::newRow("linked content is plain in learning too") << Words << 0 << "" << true << 3 << 5 << 0 << 0;
        // Display modes 3, 4 and 5.
        QTest::newRow("exam of kind 0 asks a choice") << Words << 0 << "w" << false << 4 << 0 << 0 << 16;
        QTest::newRow("evaluation of kind 0 asks a choice") << Words << 0 << "w" << false << 5 << 0 << 0 << 16;
        QTest::newRow("exam of kind 1 is plain") << Sentences << 0 << "w" << false << 4 << 0 << 0 << 0;
        // In learning, preference 5 maps to 19, 3 to 6, 4 to 18, 6 to 20 and 1 to 16, while 0
        // leaves the decision to the level.
        QTest::newRow("learning, dictation chosen") << Words << 0 << "w" << false << 3 << 5 << 0 << 19;
        QTest::newRow("learning, listening chosen") << Words << 0 << "w" << false << 3 << 3 << 0 << 6;
        QTest::newRow("learning, listening choice chosen") << Words << 0 << "w" << false << 3 << 4 << 0 << 18;
        QTest::newRow("learning, picture choice chosen") << Words << 0 << "w" << false << 3 << 6 << 0 << 20;
        QTest::newRow("learning, always a choice") << Words << 0 << "w" << false << 3 << 1 << 0 << 16;
        // Level 1 carries choice_question 1 in WordSettings and so becomes 16. Level 2 in the next
        // row sets just the answer and stays plain.
        QTest::newRow("learning, automatic, a choice level") << Words << 0 << "w" << false << 3 << 0 << 1 << 16;
        QTest::newRow("learning, automatic, a plain level") << Words << 0 << "w" << false << 3 << 0 << 2 << 0;
        // The preference applies to kind 0. Under kind 1 the same value 5 is passed over and the
        // card is plain.
        QTest::newRow("learning in kind 1 is plain") << Sentences << 0 << "w" << false << 3 << 5 << 0 << 0;
        QTest::newRow("the detail view is plain") << Words << 0 << "w" << false << 2 << 5 << 0 << 0;
    }
    void questionType()
    {
        QFETCH(int, kbiid);
        QFETCH(int, qtype);
        QFETCH(QString, question);
        QFETCH(bool, linked);
        QFETCH(int, mode);
        QFETCH(int, preference);
        QFETCH(int, level);
        QFETCH(int, type);
        // The result depends on the stored preference, so it has to be set before questionType()
        // is called.
        setQuestionTypePreference(preference);
        VokKrecord k;
        k._id = DataFixture::newId();
        k.kbiid = kbiid;
        k.qtype = qtype;
        k.question = question;
        // A linked row starts with both question and answer empty and just a link id, so its
        // content has to be fetched before a type can be chosen.
        k.answer = linked ? QString() : QStringLiteral("answer");
        k.mem.level = level;
        if (linked)
            k.link_id = DataFixture::newId();
        QCOMPARE(QuestionCreator::instance()->questionType(k, mode), type);
    }

    // An empty class name marks the numbers for which create() returns null.
    void create_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("cardType");
        QTest::newRow("0 plain") << 0 << "NormalQuestion" << 0;
        QTest::newRow("1 picture") << 1 << "PictureQuestion" << 1;
        QTest::newRow("2 fill-blank") << 2 << "FillBlankQuestion" << 2;
        QTest::newRow("3 choice") << 3 << "ChoiceQuestion" << 3;
        QTest::newRow("4 recite") << 4 << "ReciteQuestion" << 4;
        QTest::newRow("5 blank-choice") << 5 << "BlankchoiceQuestion" << 5;
        QTest::newRow("6 listening") << 6 << "AudioQuestion" << 6;
        // Type 17 is an input number only: the card made for it reports cardType 6, so code
        // reading cardType can't tell the two apart.
        QTest::newRow("17 listening to markup") << 17 << "AudioQuestion" << 6;
        QTest::newRow("19 dictation") << 19 << "DictationQuestion" << 19;
        // 16, 18 and 20 are the choice kinds. A bare create() refuses them because they are built
        // through createQuestion with a saved map that names the type.
        for (int none : {-1, 7, 15, 16, 18, 20, 21})
            QTest::newRow(qPrintable(QStringLiteral("%1 has no card").arg(none))) << none << QString() << -1;
    }
    void create()
    {
        QFETCH(int, type);
        QFETCH(QString, className);
        QFETCH(int, cardType);
        // Declared before the card so that the card is destroyed first and detaches itself. In the
        // other order the parent would delete its child and the unique_ptr would delete it again.
        QWidget parent;
        std::unique_ptr<QuestionBase> card(QuestionCreator::instance()->create(type, 4, &parent));
        // The early return keeps the null card of these rows away from the checks below.
        if (className.isEmpty()) {
            QVERIFY(!card);
            return;
        }
        QVERIFY(card);
        QCOMPARE(QString::fromLatin1(card->metaObject()->className()), className);
        QCOMPARE(card->cardType, cardType);
        QCOMPARE(card->mode, 4);
        QCOMPARE(card->parentWidget(), &parent);
    }

    // Presentation words are looked up by level in learning mode. Pronunciation depends on the
    // kbase alone and is checked beside them.
    void assignKrecord_data()
    {
        QTest::addColumn<int>("kbiid");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("speakable");
        QTest::addColumn<QString>("flags"); // swapped, answer hidden, soundmark hidden
        // Level 0 sets question, answer and notes1 to 0, which in turn swap the sides, hide the
        // answer and hide the soundmark: 1, 1, 1.
        QTest::newRow("learning, level 0 hides all and swaps") << Words << 3 << 0 << true << "111";
        QTest::newRow("learning, level 2 hides the answer") << Words << 3 << 2 << true << "010";
        // WordSettings has no entry for level 5, so the default word applies, and it hides the
        // answer alone.
        QTest::newRow("learning, a level without a word takes 10") << Words << 3 << 5 << true << "010";
        // Same level 0 as the first row, but mode 4 doesn't apply the presentation word, so the
        // flags stay clear.
        QTest::newRow("an exam keeps the krecord as it is") << Words << 4 << 0 << true << "000";
        QTest::newRow("pronounced 2 is pronounced") << Sentences << 3 << 0 << true << "010";
        QTest::newRow("a kbase not pronounced") << Clips << 2 << 0 << false << "000";
        // No kbase 0 exists in the fixture, yet it is treated as pronounced, while the equally
        // absent 99 in the next row is not.
        QTest::newRow("a missing kbase 0 counts as pronounced") << 0 << 2 << 0 << true << "000";
        QTest::newRow("any other missing kbase does not") << 99 << 2 << 0 << false << "000";
    }
    void assignKrecord()
    {
        QFETCH(int, kbiid);
        QFETCH(int, mode);
        QFETCH(int, level);
        QFETCH(bool, speakable);
        QFETCH(QString, flags);
        VokKrecord k = word(1);
        k.kbiid = kbiid;
        k.mem.level = level;
        // The four text fields are padded with spaces, a tab and a line break, to show that the
        // card's copy is trimmed at both ends while inner markup such as the paragraph tags is
        // kept.
        k.question = QStringLiteral("  apple \n");
        k.answer = QStringLiteral("\tfruit ");
        k.notes = QStringLiteral(" <p>notes</p> ");
        k.notes1 = QStringLiteral(" 'æpl ");
        NormalQuestion card(mode, nullptr);
        QuestionCreator::instance()->assignKrecord(k, &card);
        QCOMPARE(card.krecord.question, QStringLiteral("apple"));
        QCOMPARE(card.krecord.answer, QStringLiteral("fruit"));
        QCOMPARE(card.krecord.notes, QStringLiteral("<p>notes</p>"));
        QCOMPARE(card.krecord.notes1, QStringLiteral("'æpl"));
        QCOMPARE(card.speakable, speakable);
        // Each flag becomes one digit, in the order swapped, answer hidden, soundmark hidden. A
        // swapped card with nothing hidden would read "100".
        const QString actual = QString::number(card.swapped) + QString::number(card.answerHidden)
                               + QString::number(card.soundmarkHidden);
        QCOMPARE(actual, flags);
        QuestionCreator::instance()->assignKrecord(k, nullptr); // nothing happens
    }

    void cardFromTheKrecordAlone_data()
    {
        QTest::addColumn<bool>("emptyMap");
        QTest::newRow("no saved state") << false;
        QTest::newRow("an empty description") << true;
    }
    // An invalid variant and a valid but empty map must lead to the same result: the type is
    // worked out from the krecord and mode, here a plain card in mode 2.
    void cardFromTheKrecordAlone()
    {
        QFETCH(bool, emptyMap);
        const QVariant saved = emptyMap ? QVariant(QVariantMap()) : QVariant();
        std::unique_ptr<QuestionBase> card(
            QuestionCreator::instance()->createQuestion(word(2), nullptr, saved, 2));
        QVERIFY(card);
        QCOMPARE(QString::fromLatin1(card->metaObject()->className()), QStringLiteral("NormalQuestion"));
        QCOMPARE(card->krecord.question, QStringLiteral("banana"));
        QCOMPARE(card->findChild<QLabel*>("q_normal")->text(), QStringLiteral("banana"));

        // With preference 5 and mode 3 the same call gives a dictation card, which shows that the
        // type goes through the usual selection when nothing is saved.
        setQuestionTypePreference(5);
        std::unique_ptr<QuestionBase> dictation(
            QuestionCreator::instance()->createQuestion(word(3), nullptr, QVariant(), 3));
        QVERIFY(qobject_cast<DictationQuestion*>(dictation.get()));
        QCOMPARE(static_cast<DictationQuestion*>(dictation.get())->answerLabel()->text(), QStringLiteral("cherry"));
    }

    void noCardForTypesWithout_data()
    {
        QTest::addColumn<int>("qtype");
        QTest::addColumn<QVariantMap>("saved");
        // The stored type 2 has no card, and the 16 in the saved map doesn't override it.
        QTest::newRow("a stored type without a card") << 2 << QVariantMap{{"type", 16}};
        QTest::newRow("saved type 7") << 0 << QVariantMap{{"type", 7}};
        // create() makes a plain card for 0, but a saved type 0 yields none in this setting.
        QTest::newRow("saved type 0") << 0 << QVariantMap{{"type", 0}};
        QTest::newRow("choice kinds are made only from saved state") << 0 << QVariantMap();
    }
    void noCardForTypesWithout()
    {
        QFETCH(int, qtype);
        QFETCH(QVariantMap, saved);
        // With this preference the krecord alone selects 16, which can't be made without saved
        // state, so the empty map in the last row ends in null. Under preference 0 a plain level
        // would get a card instead.
        setQuestionTypePreference(1); // learning asks for the exam choice card
        VokKrecord k = word(1);
        k.qtype = qtype;
        QVERIFY(!build(k, saved, 3));
    }

    // An empty krecord vector is still a valid one: the stem is built from the krecord, but no
    // options follow, not even the right answer.
    void emptyInterferentListGivesAnEmptyExamCard()
    {
        const QVariantMap saved{{"type", 16}, {"interferent", krecords({})}};
        auto card = build(word(1), saved, 4);
        auto* exam = qobject_cast<ExamChoiceQuestion*>(card.get());
        QVERIFY(exam);
        QVERIFY(exam->stem());
        QCOMPARE(exam->stem()->krecord._id, word(1)._id);
        // The stem is a card of its own with mode 0, although the exam card around it was built
        // with mode 4.
        QCOMPARE(exam->stem()->mode, 0);
        QVERIFY(exam->view()->distractors().isEmpty());
        QVERIFY2(exam->view()->optionFrames().isEmpty(), "a card without options builds nothing");
        QCOMPARE(exam->view()->maxTryTimes, -1);
    }

    void savedChoiceCardIsRestored_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("cardType");
        QTest::addColumn<int>("mode");
        QTest::newRow("exam choice in an exam") << 16 << "ExamChoiceQuestion" << 16 << 4;
        QTest::newRow("exam choice in an evaluation") << 16 << "ExamChoiceQuestion" << 16 << 5;
        QTest::newRow("listening choice in learning") << 18 << "AudioChoiceQuestion" << 18 << 3;
        QTest::newRow("listening choice in an exam") << 18 << "AudioChoiceQuestion" << 18 << 4;
        // The picture choice reports cardType 18, the same as the listening choice, so the class
        // has to be checked to tell them apart.
        QTest::newRow("picture choice in an exam") << 20 << "PictureChoiceQuestion" << 18 << 4;
    }
    void savedChoiceCardIsRestored()
    {
        QFETCH(int, type);
        QFETCH(QString, className);
        QFETCH(int, cardType);
        QFETCH(int, mode);
        // Three distractors and the right answer make four options. rightanswer 2 puts apple at
        // index 2, and useranswer 1 marks one of the wrong options as already chosen.
        const QVariantMap saved{{"type", type},
                                {"interferent", krecords(words({2, 3, 4}))},
                                {"maxTryTimes", 1},
                                {"rightanswer", 2},
                                {"useranswer", 1}};
        auto card = build(word(1), saved, mode);
        QVERIFY(card);
        QCOMPARE(QString::fromLatin1(card->metaObject()->className()), className);
        QCOMPARE(card->cardType, cardType);
        QCOMPARE(card->krecord._id, word(1)._id);
        QCOMPARE(card->rightAnswer, 2);
        QCOMPARE(card->userAnswer, 1);
        ChoiceView* view = viewOf(card.get());
        QCOMPARE(view->distractors().size(), 3);
        QCOMPARE(view->distractors().at(0)->krecord.question, QStringLiteral("banana"));
        QCOMPARE(view->distractors().at(2)->mode, 0);
        QCOMPARE(view->correctIndex(), 2);
        QCOMPARE(view->options().at(2)->krecord._id, word(1)._id);
        QCOMPARE(view->selectedIndex, 1);
        QCOMPARE(view->maxTryTimes, 1);
        QCOMPARE(view->optionFrames().size(), 4);

        // The restored choice doesn't use up the single try: the first press still finishes the
        // card, with true because index 2 is right. The second press is past the limit and gives
        // no signal.
        QSignalSpy finished(card.get(), &QuestionBase::manualInputFinish);
        press(view->optionFrames().at(2));
        press(view->optionFrames().at(0));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
    }

    // Without maxTryTimes the view holds -1, which means no limit, so repeated presses keep being
    // answered.
    void missingTryLimitAcceptsEveryAnswer()
    {
        const QVariantMap saved{{"type", 16}, {"interferent", krecords(words({2, 3}))}};
        auto card = build(word(1), saved, 3);
        ChoiceView* view = viewOf(card.get());
        QCOMPARE(view->maxTryTimes, -1);
        // With no saved answer the card's own rightAnswer stays -1, while the view picks a
        // position for the right option: one of 0 to 2, as there are two distractors.
        QCOMPARE(card->rightAnswer, -1);
        QVERIFY(view->correctIndex() >= 0 && view->correctIndex() <= 2);
        QSignalSpy finished(card.get(), &QuestionBase::manualInputFinish);
        // The presses go to options 0, 1, 2, 0, 1, so right, wrong and repeated choices each give
        // a signal.
        for (int i = 0; i < 5; ++i)
            press(view->optionFrames().at(i % 3));
        QCOMPARE(finished.count(), 5);
    }

    // The type in the map is still followed, so a card of the right class appears, but the
    // unusable list leaves it without content. Unlike the empty krecord vector above, it doesn't
    // even get a stem.
    void savedVectorsThatAreNotKrecordsAreIgnored()
    {
        const QVariantMap choice{{"type", 16}, {"interferent", QVariantList{QStringLiteral("banana")}}};
        auto card = build(word(1), choice, 4);
        auto* exam = qobject_cast<ExamChoiceQuestion*>(card.get());
        QVERIFY(exam);
        QVERIFY(!exam->stem());
        QVERIFY(exam->view()->distractors().isEmpty());

        // This map has no type entry, so the recite card comes from the krecord of the poem line
        // itself.
        const QVariantMap recite{{"prompts", QVariantList{QStringLiteral("first line")}}};
        auto reciteCard = build(line(2), recite, 3);
        QVERIFY(qobject_cast<ReciteQuestion*>(reciteCard.get()));
        QVERIFY(static_cast<ReciteQuestion*>(reciteCard.get())->contextCards().isEmpty());
    }

    void reciteCardTakesItsPrompts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("contextCount");
        QTest::newRow("learning shows the lines before") << 3 << 2;
        QTest::newRow("an exam does not") << 4 << 0;
    }
    // The saved prompts are the lines before the current one. Learning shows them as context
    // cards, an exam drops them, and the prompter and book name are the same in both.
    void reciteCardTakesItsPrompts()
    {
        QFETCH(int, mode);
        QFETCH(int, contextCount);
        const QVariantMap saved{{"prompts", krecords({line(1), line(2)})}};
        auto card = build(line(3), saved, mode);
        auto* recite = qobject_cast<ReciteQuestion*>(card.get());
        QVERIFY(recite);
        QCOMPARE(recite->contextCards().size(), contextCount);
        // In the exam row the list is empty, so indexing it has to be skipped.
        if (contextCount) {
            QCOMPARE(recite->contextCards().at(0)->mode, 0);
            QCOMPARE(recite->contextCards().at(1)->krecord.answer, QStringLiteral("second line"));
            QCOMPARE(recite->contextTextLabel(0)->text(), QStringLiteral("first line"));
            // Index 1 is the second context line, and its label counts from 1, hence "2.".
            QCOMPARE(recite->contextNumberLabel(1)->text(), QStringLiteral("2."));
        }
        QCOMPARE(recite->prompter()->promptText(), QStringLiteral("third line"));
        QCOMPARE(recite->bookNameLabel()->text(), QStringLiteral("Poem"));
    }

    // Refills one card twice, first with a full saved state and then with a bare one, to show that
    // nothing from the earlier content survives.
    void examCardIsRefilledFromItsSavedState()
    {
        auto card = build(word(1), {{"type", 16}, {"interferent", krecords(words({2, 3, 4}))},
                                    {"rightanswer", 1}, {"useranswer", 0}},
                          4);
        auto* exam = qobject_cast<ExamChoiceQuestion*>(card.get());
        QVERIFY(exam);
        // A QPointer turns null when its object is deleted, so these two can show that the old
        // stem and option are really gone once the restore returns, not merely replaced or queued
        // for deletion.
        QPointer<QuestionBase> oldStem = exam->stem();
        QPointer<QuestionBase> oldOption = exam->view()->distractors().at(0);

        const QVariantMap saved{{"interferent", krecords(words({5, 6}))},
                                {"maxTryTimes", 1},
                                {"rightanswer", 2},
                                {"useranswer", 1}};
        // The new map has no type entry: the existing card keeps its class and just its content
        // changes. Words 5 and 6 with the right answer at 2 give the options elder, fig, cherry.
        QuestionCreator::instance()->restoreExamQuestion(card.get(), word(3), saved);
        QVERIFY(!oldStem && !oldOption);
        QCOMPARE(exam->stem()->krecord.question, QStringLiteral("cherry"));
        QCOMPARE(card->krecord.question, QStringLiteral("cherry"));
        QCOMPARE(exam->view()->distractors().size(), 2);
        QCOMPARE(exam->view()->correctIndex(), 2);
        QCOMPARE(card->rightAnswer, 2);
        QCOMPARE(card->userAnswer, 1);
        QCOMPARE(exam->view()->selectedIndex, 1);
        QCOMPARE(exam->view()->maxTryTimes, 1);
        QCOMPARE(exam->choiceText(2)->text(), QStringLiteral("fruit cherry"));
        QCOMPARE(exam->choiceText(0)->text(), QStringLiteral("fruit elder"));

        // Without saved answers the card starts over with a fresh position.
        QuestionCreator::instance()->restoreExamQuestion(
            card.get(), word(4), QVariantMap{{"interferent", krecords(words({5, 6}))}});
        // Both were 2 and 1 after the previous refill, and the try limit was 1. Missing entries
        // reset them to -1 instead of leaving the old values.
        QCOMPARE(card->rightAnswer, -1);
        QCOMPARE(card->userAnswer, -1);
        QCOMPARE(exam->view()->maxTryTimes, -1);
        // The position isn't fixed in advance, so the test accepts the whole range and then looks
        // up the text through the index it finds.
        QVERIFY(exam->view()->correctIndex() >= 0 && exam->view()->correctIndex() <= 2);
        QCOMPARE(exam->choiceText(exam->view()->correctIndex())->text(), QStringLiteral("fruit damson"));
    }

    void otherCardsAreRefilled()
    {
        auto recite = build(line(2), {{"prompts", krecords({line(1)})}}, 3);
        QuestionCreator::instance()->restoreExamQuestion(recite.get(), line(3),
                                                         QVariantMap{{"prompts", krecords({line(1), line(2)})}});
        auto* card = static_cast<ReciteQuestion*>(recite.get());
        QCOMPARE(card->contextCards().size(), 2);
        QCOMPARE(card->indexLabel()->text(), QStringLiteral("3."));
        QCOMPARE(card->prompter()->promptText(), QStringLiteral("third line"));

        std::unique_ptr<QuestionBase> plain(QuestionCreator::instance()->createQuestion(word(1), nullptr, QVariant(), 2));
        // A stale value is planted so that the reset to -1 can be seen. The restore below also
        // shows that a plain card accepts an invalid variant as saved state.
        plain->rightAnswer = 3;
        QuestionCreator::instance()->restoreExamQuestion(plain.get(), word(5), QVariant());
        QCOMPARE(plain->krecord.question, QStringLiteral("elder"));
        QCOMPARE(plain->findChild<QLabel*>("q_normal")->text(), QStringLiteral("elder"));
        QCOMPARE(plain->rightAnswer, -1);
    }
};

// The class uses Q_OBJECT inside a source file, so its moc output has to be included here, after
// the class definition.
VOK_TEST_MAIN(TestQuestionCreator)
#include "tst_questioncreator.moc"
