// Lays the recite, dictation and listening cards out in the default skin
// the way a page shows them and saves pictures of them for a person to look
// at; in every run the layout itself is checked. For real fonts run it
// under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" learning_tst_cards2shots
// Pictures go to "cards2shots" in the run's picture folder.

#include <memory>

#include <QKeyEvent>
#include <QLabel>

#include "audiochoicequestion.h"
#include "audioplayer.h"
#include "cardfixture.h"
#include "cardmedia.h"
#include "choiceview.h"
#include "dictationprompter.h"
#include "dictationquestion.h"
#include "fakesoundplayer.h"
#include "imagepanel.h"
#include "mediafixture.h"
#include "normalquestion.h"
#include "picturechoicequestion.h"
#include "recitequestion.h"
#include "reciteprompter.h"
#include "shotfixture.h"
#include "speaker.h"

using VokTest::CardItem;
using VokTest::DataFixture;

namespace {

// No two visible labels of the card overlap.
bool labelsApart(QWidget* card, QString& offenders)
{
    // Looks only at labels on screen that have a text. Before the card is shown the list is empty
    // and the check passes without testing anything, so it has to run after hostCard().
    QList<QLabel*> labels;
    for (QLabel* label : card->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty())
            labels << label;
    }
    for (int i = 0; i < labels.size(); ++i) {
        for (int j = i + 1; j < labels.size(); ++j) {
            // Labels may sit in different nested frames, so both are moved to the card's
            // coordinates before they are compared. Rectangles that merely touch do not intersect:
            // a label covering 0 to 99 and one starting at 100 are apart.
            const QRect a(labels.at(i)->mapTo(card, QPoint(0, 0)), labels.at(i)->size());
            const QRect b(labels.at(j)->mapTo(card, QPoint(0, 0)), labels.at(j)->size());
            // A label inside another label naturally overlaps it and is not counted. The search
            // ends at the first pair found, so offenders names just one.
            if (a.intersects(b) && !labels.at(i)->isAncestorOf(labels.at(j))) {
                offenders = labels.at(i)->objectName() + " / " + labels.at(j)->objectName();
                return false;
            }
        }
    }
    return true;
}

// Letters must be lower case from a to z, because the key code is counted from 'a': "e" gives
// Key_A + 4.
void typeInto(DictationQuestion* card, const QString& letters)
{
    for (const QChar c : letters) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier, QString(c));
        card->keyInput(&event);
    }
}

} // namespace

// Each test prepares a card, puts it into a frame of fixed size with hostCard(), lets the layout
// settle and then calls check(). That order matters because check() reads positions and
// visibility, which are final only then.
class TestCards2Shots : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    // The poem supplies the recite cards from kbase 5, the words all other cards from kbase 7.
    const QString m_poem = QStringLiteral("5b00000000000000000000f1");
    const QString m_words = QStringLiteral("5b00000000000000000000f2");

    void check(QWidget* frame, QWidget* card, const QString& name)
    {
        // The picture is saved before the layout is judged, so a card that fails the checks below
        // still leaves one to look at. An empty fault means that saving worked.
        const QString fault = VokTest::saveShot(frame, VokTest::shotDir(QStringLiteral("cards2shots")), name);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // right() and bottom() name the last pixel inside the card. In a frame 560 wide they may
        // reach 559, so the comparison is strict.
        QVERIFY2(card->geometry().right() < frame->width() && card->geometry().bottom() < frame->height(),
                 qPrintable(name + " does not fit its page"));
        QString offender = VokTest::childOutside(card);
        QVERIFY2(offender.isEmpty(), qPrintable(offender + " lies outside the card"));
        QVERIFY2(labelsApart(card, offender), qPrintable(offender + " overlap"));
    }
    VokKrecord word(int id) { return VokTest::cardKrecord(m_words, id); }

private slots:
    void initTestCase()
    {
        // The skin has to be chosen before the first card is built. If that fails here, Qt Test
        // runs none of the test functions.
        VokTest::workOffline();
        QVERIFY(VokTest::selectShippedSkin());
    }

    void init()
    {
        FakeSoundPlayer::install();
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(5, 1, 2);
        m_fixture->addKbase(7, 1, 1);
        VokTest::makePoemPack(*m_fixture, 2, m_poem, QStringLiteral("静夜思 · Quiet Night Thoughts"),
                              QStringLiteral("李白"),
                              {QStringLiteral("床前明月光，"), QStringLiteral("疑是地上霜。"),
                               QStringLiteral("举头望明月，"), QStringLiteral("低头思故乡。")},
                              5);
        QList<CardItem> words;
        // Each row holds the word, its meaning and its soundmark, in the order in which the loop
        // below reads them.
        const QList<QStringList> rows = {
            {"elephant", "n. a very large grey animal with a long trunk;a big mammal", "'elɪfənt"},
            {"harbour", "n. a sheltered place on the coast where ships stay", "'hɑːbə"},
            {"lantern", "n. a lamp in a case with a handle", "'læntən"},
            {"meadow", "n. a field of grass and wild flowers", "'medəʊ"},
            {"orchard", "n. a piece of land with fruit trees", "'ɔːtʃəd"}};
        for (const QStringList& row : rows) {
            CardItem item;
            item.question = row.at(0);
            item.answer = row.at(1);
            item.notes1 = row.at(2);
            words << item;
        }
        // Makes word(2), "harbour", the sound krecord that audioCard() asks for.
        words[1].qtype = 6;
        VokTest::makeCardPack(*m_fixture, 3, m_words, words, 7);
    }

    void cleanup()
    {
        // Singletons go before the fake player and the data set, which they may still be using.
        VokSingletons::destroyAll();
        FakeSoundPlayer::uninstall();
        m_fixture.reset();
    }

    void reciteCard()
    {
        auto* card = new ReciteQuestion(3, nullptr);
        card->setKrecord(VokTest::cardKrecord(m_poem, 3));
        QVector<QuestionBase*> context;
        for (int ord : {1, 2}) {
            auto* line = new NormalQuestion(0, nullptr);
            line->setKrecord(VokTest::cardKrecord(m_poem, ord));
            context << line;
        }
        // The context lines are handed over in the order of the poem and before showQuestion(), so
        // they are there when the card is filled.
        card->setContextCards(context);
        card->showQuestion();
        card->prompter()->onCellClicked(0);
        card->prompter()->onCellClicked(1);
        auto frame = VokTest::hostCard(card, QSize(560, 300));
        // The row of cells must be at least one cell high; less would mean that the layout
        // squeezed the line.
        QVERIFY2(card->prompter()->height() >= card->prompter()->cellSize().height(), "the line has its row");
        QVERIFY(card->contextTextLabel(1)->isVisible());
        check(frame.get(), card, "recite_card");

        auto* exam = new ReciteQuestion(4, nullptr);
        exam->setKrecord(VokTest::cardKrecord(m_poem, 4));
        // Mode 4 is the exam. Both answers are set before the card is shown, as for an exam that
        // has already been answered, and equal values stand for a right answer.
        exam->rightAnswer = 0;
        exam->userAnswer = 0;
        exam->showQuestion();
        exam->showAnswer(true, false, false);
        auto examFrame = VokTest::hostCard(exam, QSize(560, 200));
        check(examFrame.get(), exam, "recite_exam");
    }

    void dictationCard()
    {
        auto* card = new DictationQuestion(3, nullptr);
        card->speakable = true;
        card->setKrecord(word(1));
        card->showQuestion();
        auto frame = VokTest::hostCard(card, QSize(560, 300));
        typeInto(card, QStringLiteral("elep"));
        VokTest::settleWidgets();
        // "elephant" has eight cells. Four typed letters leave four empty ones, which read as
        // spaces.
        QCOMPARE(card->prompter()->typedText(), QStringLiteral("elep    "));
        QVERIFY(card->prompter()->width() >= card->prompter()->sizeHint().width());
        check(frame.get(), card, "dictation_card");

        // Completes the word to "elephamt", wrong only in its seventh letter. All cells are now
        // full, so the prompter can judge the word and turn to Wrong.
        typeInto(card, QStringLiteral("hamt"));
        VokTest::settleWidgets();
        QCOMPARE(card->prompter()->state(), int(QuestionPrompter::Wrong));
        card->showAnswer(true, false, false);
        VokTest::settleWidgets();
        check(frame.get(), card, "dictation_card_wrong");
    }

    void audioCard()
    {
        // Without a local file the card would have no sound to play and would look different in
        // the picture.
        QVERIFY(VokTest::giveLocalSound(word(2)));
        auto* card = new AudioQuestion(3, nullptr);
        card->speakable = true;
        card->setKrecord(word(2));
        card->showQuestion();
        auto frame = VokTest::hostCard(card, QSize(560, 260));
        auto* player = qobject_cast<FakeSoundPlayer*>(card->player()->mediaObject());
        QVERIFY(player);
        // A length of 3400 ms and a position of 1200 put the player in the middle of its sound, so
        // the picture shows it under way.
        player->setTotal(3400);
        player->advance(1200);
        card->showAnswer(true, false, false);
        VokTest::settleWidgets();
        QVERIFY(card->player()->height() > 10);
        check(frame.get(), card, "audio_card");

        auto* choice = new AudioChoiceQuestion(3, nullptr);
        choice->setKrecord(word(2));
        QVector<QuestionBase*> options;
        // Word 2 is the one asked, so it is left out of the options.
        for (int id : {3, 4, 5}) {
            auto* option = new NormalQuestion(0, nullptr);
            option->setKrecord(word(id));
            options << option;
        }
        choice->setOptions(options);
        choice->rightAnswer = 1;
        choice->showQuestion();
        auto choiceFrame = VokTest::hostCard(choice, QSize(560, 460));
        // Option 2 is picked while rightAnswer was given as 1, and the answer is then shown on top
        // of that choice.
        choice->view()->slotOptionItemSelected(2);
        choice->showAnswer(true, false, false);
        VokTest::settleWidgets();
        check(choiceFrame.get(), choice, "audio_choice_card");
    }

    void pictureChoiceCard()
    {
        auto* card = new PictureChoiceQuestion(3, nullptr);
        card->speakable = true;
        card->setKrecord(word(1));
        QVector<QuestionBase*> options;
        for (int id : {3, 4, 5}) {
            auto* option = new NormalQuestion(0, nullptr);
            option->setKrecord(word(id));
            options << option;
        }
        card->setOptions(options);
        card->rightAnswer = 0;
        card->showQuestion();
        auto frame = VokTest::hostCard(card, QSize(560, 520));
        // Only after hostCard() has laid the card out does size() give the real space for the
        // pictures. The new panels change the layout, so it has to settle again before check().
        card->createImagePanel(card->size());
        VokTest::settleWidgets();
        check(frame.get(), card, "picture_choice_card");
    }
};

VOK_TEST_MAIN(TestCards2Shots)
#include "tst_cards2shots.moc"
