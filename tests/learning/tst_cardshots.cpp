// Lays the cards out in the default skin the way a page shows them and saves
// pictures of them for a person to look at; in every run the layout itself is
// checked. For real fonts run it under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" learning_tst_cardshots
// Pictures go to "cardshots" in the run's picture folder.

#include <memory>

#include <QLabel>
#include <QPushButton>

#include "cardfixture.h"
#include "choiceview.h"
#include "examchoicequestion.h"
#include "fakeclock.h"
#include "imagepanel.h"
#include "imagetrimmer.h"
#include "mediafixture.h"
#include "normalquestion.h"
#include "picturequestion.h"
#include "shotfixture.h"
#include "speaker.h"
#include "vokrandom.h"

using VokTest::CardItem;
using VokTest::DataFixture;

// Each test builds a card from a numbered item, puts it into its question or answer state, hosts
// it in a frame of fixed size and passes both to check(). Data and clock are made anew for each
// test, while the skin is chosen once.
class TestCardShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<DataFixture> m_fixture;
    const QString m_book = QStringLiteral("5b00000000000000000000a1");

    // The picture is saved before the layout is checked, so a card that fails the second test
    // still leaves its picture behind. QVERIFY2 returns only from this helper: after a failure the
    // calling test carries on, which lets plainCard() go on to its second card.
    void check(QWidget* frame, QWidget* card, const QString& name)
    {
        const QString fault = VokTest::saveShot(frame, VokTest::shotDir(QStringLiteral("cardshots")), name);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QString offender = VokTest::childOutside(card);
        QVERIFY2(offender.isEmpty(), qPrintable(offender + " lies outside the card"));
    }

private slots:
    void initTestCase()
    {
        VokTest::workOffline();
        QVERIFY(VokTest::selectShippedSkin());
    }
    void cleanupTestCase() { ImageTrimmer::destroyInstance(); }

    void init()
    {
        // A fixed instant in UTC gives every test the same starting time.
        m_clock.reset(new FakeClock(QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::UTC)));
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(7, 1, 1);
        // The order of this list sets the item numbers passed to cardKrecord(), counted from 1:
        // "abandon" is 1, the three fillers are 2 to 4 and the picture item is 5.
        QList<CardItem> items;
        CardItem word;
        word.question = "abandon";
        word.answer = "v. to leave behind; to give up completely";
        word.notes1 = "ə'bændən";
        word.notes = "<div id=\"notes_mmethod\"><p>Method<br>a + band + on: the band went on without him<br></p></div>"
                     "<div id=\"notes_samples\"><p>Samples</p><ul><li><p>They abandoned the car.</p>"
                     "<p>they left the car behind</p></li></ul></div>";
        items << word;
        for (const char* w : {"absorb", "abstract", "abundant"}) {
            CardItem other;
            other.question = w;
            other.answer = QStringLiteral("meaning of %1").arg(w);
            items << other;
        }
        CardItem picture;
        picture.question = "[[image(p.jpg)]]";
        picture.answer = "a red kite over the hills";
        picture.notes1 = "1,2,3";
        picture.qtype = 1;
        items << picture;
        VokTest::makeCardPack(*m_fixture, 2, m_book, items, 7);
        VokTest::installCardPages(*m_fixture);
        const VokKrecord k = VokTest::cardKrecord(m_book, 5);
        // The hues come out as 110, 200 and 290, so the three pictures can be told apart. At 640
        // pixels they are wider than the 560 pixel card, so the panel has to scale them down to
        // pass pictureCard().
        for (int n = 1; n <= 3; ++n)
            QVERIFY(VokTest::writePicture(VokTest::picturePath(m_book, k._id, n), QSize(640, 420),
                                          QColor::fromHsv(20 + 90 * n, 110, 235)));
    }

    void cleanup()
    {
        // Torn down in the reverse order of init(), so the fake time is still in place while the
        // fixture goes.
        m_fixture.reset();
        m_clock.reset();
    }

    void plainCard()
    {
        auto* card = new NormalQuestion(3, nullptr);
        card->setKrecord(VokTest::cardKrecord(m_book, 1));
        card->speakable = true;
        card->showQuestion();
        card->showAnswer(true, true, true);
        auto frame = VokTest::hostCard(card, QSize(560, 360));
        // Catches a question label that is there but has collapsed to almost no height.
        QVERIFY(card->findChild<QLabel*>("q_normal")->height() > 10);
        QVERIFY(!card->findChild<QLabel*>("briefNotes")->isHidden());
        check(frame.get(), card, "plain_card");

        // The second card uses mode 2 and gets no showAnswer() call: its notes and its button must
        // be showing from showQuestion() alone.
        auto* detail = new NormalQuestion(2, nullptr);
        detail->setKrecord(VokTest::cardKrecord(m_book, 1));
        detail->speakable = true;
        detail->showQuestion();
        auto detailFrame = VokTest::hostCard(detail, QSize(560, 460));
        QVERIFY(!detail->findChild<QLabel*>("dictNotes")->isHidden());
        QVERIFY(!detail->findChild<QPushButton*>("rememberbtn")->isHidden());
        check(detailFrame.get(), detail, "plain_card_detail");
    }

    void pictureCard()
    {
        auto* card = new PictureQuestion(3, nullptr);
        card->setKrecord(VokTest::cardKrecord(m_book, 5));
        card->showQuestion();
        card->showAnswer(true, false, false);
        auto frame = VokTest::hostCard(card, QSize(560, 460));
        // The panel is made from the card's size, so this has to follow hostCard(), and the events
        // have to settle before imageRect() is read.
        card->createImagePanel(card->size());
        VokTest::settleWidgets();
        auto* panel = card->findChild<ImagePanel*>("imgPanel");
        QVERIFY2(!panel->imageRect().isEmpty(), "the picture has a place in the panel");
        QVERIFY(panel->imageRect().width() <= panel->width() - 4);
        check(frame.get(), card, "picture_card");
    }

    void choiceCard()
    {
        auto* card = new ExamChoiceQuestion(4, nullptr);
        auto* stem = new NormalQuestion(0, nullptr);
        stem->setKrecord(VokTest::cardKrecord(m_book, 1));
        card->setStemCard(stem);
        QVector<QuestionBase*> options;
        for (int i = 2; i <= 4; ++i) {
            auto* option = new NormalQuestion(0, nullptr);
            option->setKrecord(VokTest::cardKrecord(m_book, i));
            options << option;
        }
        card->setOptions(options);
        // The stem takes this place among the options, so three distractors make four choices with
        // item 1 at index 1. It is set before showQuestion(), which lays the options out.
        card->rightAnswer = 1;
        card->showQuestion();
        auto frame = VokTest::hostCard(card, QSize(560, 380));
        // Index 2 is wrong, since the right one is 1, so the picture shows a wrong and a right
        // mark together. The choice has to come before showAnswer() for the marks to include it.
        card->view()->slotOptionItemSelected(2);
        card->showAnswer(true, false, false);
        VokTest::settleWidgets();
        check(frame.get(), card, "choice_card");
    }
};

VOK_TEST_MAIN(TestCardShots)
#include "tst_cardshots.moc"
