/*
 * Checks the question card against a temporary user's data, a small pack of three items and a fake
 * clock, all rebuilt for each test. A test makes a card, calls showQuestion() to fill it and,
 * where hot keys matter, show() to create them. It then acts through child widgets found by object
 * name and reads the outcome from signal spies, from the widgets and from the stored data. The
 * question-type menu, preferences, notebook and media object are shared through singletons, so the
 * state they carry between cards is part of what is checked.
 */
#include <memory>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QToolButton>

#include "apppref.h"
#include "blankchoicequestion.h"
#include "cardfixture.h"
#include "cardmedia.h"
#include "choicequestion.h"
#include "dictdelegate.h"
#include "fakeclock.h"
#include "fillblankquestion.h"
#include "mediafixture.h"
#include "normalquestion.h"
#include "speaker.h"
#include "vokdbprefs.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokuserprefs.h"

using VokTest::CardItem;
using VokTest::DataFixture;

// The plain card and what every card shares: hot keys, showing the answer,
// the question-type menu, the notebook button, remembering and marking.
class TestQuestionCard : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    // Members are destroyed in reverse order, so even without cleanup() the card would go before
    // the fixture and the fixture before the clock.
    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<QuestionBase> m_card;
    const QString m_book = QStringLiteral("5b00000000000000000000c1");
    const int m_kbiid = 7;
    // The number is padded to two digits, so refId(3) ends in "03" and the ids keep one length up
    // to 99.
    static QString refId(int i) { return QStringLiteral("5c00000000000000000000%1").arg(i, 2, 10, QLatin1Char('0')); }
    static QString uid() { return DataFixture::defaultUid(); }
    AppPref* pref() { return AppPref::instance(); }

    // The card belongs to m_card, so a second call deletes the first card and leaves earlier
    // pointers to it dangling; a test that needs two cards must own the other itself. Modes used
    // here are 2 for the detail view, 3 for learning, 4 for an exam and 5 for an evaluation. The
    // question is not filled in yet, so flags can still be set before showQuestion().
    NormalQuestion* makeCard(int mode, int item = 1, bool speakable = true)
    {
        auto* card = new NormalQuestion(mode, nullptr);
        card->setKrecord(VokTest::cardKrecord(m_book, item));
        card->speakable = speakable;
        m_card.reset(card);
        return card;
    }
    QShortcut* shortcut(const QString& name) const
    {
        // Gives null when the card has no such hot key or there is no card, which is normal while
        // the card is hidden.
        return m_card ? m_card->findChild<QShortcut*>(name, Qt::FindDirectChildrenOnly) : nullptr;
    }
    QStringList shortcutNames() const
    {
        QStringList names;
        for (QShortcut* s : m_card->findChildren<QShortcut*>())
            names << s->objectName();
        // Sorted so that the comparison does not depend on the order in which the hot keys were
        // created; the expected list is sorted in the same way.
        names.sort();
        return names;
    }
    static void press(QWidget* widget)
    {
        // The event is sent straight to the widget, so it also works on labels of a card that was
        // never shown.
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
    QVariant memLevel(const QString& user, int item)
    {
        // Asks the database itself, so a test sees what was written and not what the card
        // remembers.
        return m_fixture->scalar(m_fixture->userFile(), "select level from mems where uid = ? and krid = ?",
                                 {user, refId(item)});
    }

private slots:
    void initTestCase()
    {
        // commentsRequested carries a VokKrecord, and a signal spy can record an argument only if
        // its type is known to the meta-type system.
        VokKrecord::registerMetaTypes();
        // No server in tests: the speaker never asks for a download.
        VokTest::workOffline();
        QVERIFY(VokTest::selectShippedSkin());
    }

    void init()
    {
        // The notebook's one-second rule is shared by every card of the
        // process: each test starts a minute later than the one before.
        static int run = 0;
        // The counter is static and raised before use: the first run starts at 1700000060, the
        // next at 1700000120. Data rows count as runs too.
        m_clock.reset(new FakeClock(QDateTime::fromSecsSinceEpoch(1700000000 + 60 * ++run, Qt::UTC)));
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(m_kbiid, 1, 1);
        QList<CardItem> items;
        for (int i = 1; i <= 3; ++i) {
            CardItem item;
            item.question = QStringLiteral("word%1").arg(i);
            item.answer = QStringLiteral("meaning %1").arg(i);
            // Item 2 is the one without a soundmark, which soundmarkLine() needs for its hidden
            // label.
            item.notes1 = i == 2 ? QString() : QStringLiteral("w%1").arg(i);
            item.refId = refId(i);
            items << item;
        }
        VokTest::makeCardPack(*m_fixture, 2, m_book, items, m_kbiid);
        VokTest::installCardPages(*m_fixture);
        // The preferences object outlives a test, and several tests change these two values, so
        // each run starts from no Ctrl digits set and auto read on.
        pref()->remove(QStringLiteral("combox_item_num"));
        pref()->setValue(QStringLiteral("%1/autoread").arg(uid()), true);
    }

    void cleanup()
    {
        // The card goes first, while the data and the clock it was built on still exist.
        m_card.reset();
        m_fixture.reset();
        m_clock.reset();
    }

    // ---- Hot keys ----

    void hotKeysFollowFlags_data()
    {
        QTest::addColumn<bool>("ctrlStyle");
        QTest::addColumn<bool>("examKey");
        QTest::addColumn<bool>("directKey");
        QTest::addColumn<int>("comboCount");
        QTest::addColumn<QStringList>("expected");
        const QStringList serial = {"hotkey_sn_1", "hotkey_sn_2", "hotkey_sn_3", "hotkey_sn_4",
                                    "hotkey_sn_a", "hotkey_sn_b", "hotkey_sn_c", "hotkey_sn_d"};
        const QStringList chars = {"hotkey_char_.", "hotkey_char_Space", "hotkey_char_m", "hotkey_char_n",
                                   "hotkey_char_r", "hotkey_char_x", "hotkey_char_z"};
        QTest::newRow("plain keys") << false << false << false << 0 << serial + chars;
        // The setting is a count and the keys start at zero, so 3 gives Ctrl+0 to Ctrl+2.
        QTest::newRow("ctrl digits up to the setting")
            << false << false << false << 3
            << QStringList{"hotkey_ctrl_0", "hotkey_ctrl_1", "hotkey_ctrl_2"} + serial + chars;
        // The direction flag is on in this row as well, which shows that Ctrl style wins over it.
        QTest::newRow("ctrl style: no letters, digits or directions") << true << false << true << 0 << chars;
        QTest::newRow("exam keys: only r, with directions")
            << false << true << true << 0
            << QStringList{"hotkey_char_r", "hotkey_direct_Left", "hotkey_direct_Right"} + serial;
    }

    void hotKeysFollowFlags()
    {
        QFETCH(bool, ctrlStyle);
        QFETCH(bool, examKey);
        QFETCH(bool, directKey);
        QFETCH(int, comboCount);
        QFETCH(QStringList, expected);
        pref()->setValue(QStringLiteral("combox_item_num"), comboCount);
        NormalQuestion* card = makeCard(3);
        card->setCtrlKeyStyle(ctrlStyle);
        card->setProperty("exam_key", examKey);
        card->setProperty("direct_key", directKey);
        // Filling the card must not create hot keys; showing it does. They have application-wide
        // context, so a prepared but hidden card that held them would compete with the visible one
        // for the same keys.
        card->showQuestion();
        QVERIFY2(card->findChildren<QShortcut*>().isEmpty(), "a card that was never shown holds hot keys");
        card->show();
        expected.sort();
        QCOMPARE(shortcutNames(), expected);
        for (QShortcut* s : card->findChildren<QShortcut*>()) {
            QCOMPARE(s->context(), Qt::ApplicationShortcut);
            // Without this, holding a key down would act again and again, for example marking one
            // card after another.
            QVERIFY(!s->autoRepeat());
        }
        // The object name stays the same in Ctrl style; only the key sequence changes, so lookups
        // by name work in both styles.
        if (ctrlStyle)
            QCOMPARE(shortcut("hotkey_char_r")->key(), QKeySequence(QStringLiteral("Ctrl+R")));
        card->hide();
        QVERIFY2(card->findChildren<QShortcut*>().isEmpty(), "hiding the card must delete its hot keys");
    }

    void hotKeyActions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("grabType");
        // Names the one spy that must fire; an empty name means that all five stay silent.
        QTest::addColumn<QString>("signal");
        // For sglHotKeyEvent 0 is known, 1 forgotten, 2 skipped and 3 show the answer; for options
        // and Ctrl digits it is a zero-based number, so "c" gives 2. Rows with -1 have no argument
        // checked.
        QTest::addColumn<int>("argument");
        QTest::newRow("space shows the answer") << "hotkey_char_Space" << "" << "hotKey" << 3;
        QTest::newRow("space on an evaluation page") << "hotkey_char_Space" << "evaluatesheet" << "unknown" << -1;
        QTest::newRow("space on an exam page does nothing") << "hotkey_char_Space" << "examsheet" << "" << -1;
        QTest::newRow(". skips") << "hotkey_char_." << "" << "hotKey" << 2;
        QTest::newRow("m is forgotten") << "hotkey_char_m" << "" << "hotKey" << 1;
        QTest::newRow("x is forgotten") << "hotkey_char_x" << "" << "hotKey" << 1;
        QTest::newRow("n is known") << "hotkey_char_n" << "" << "hotKey" << 0;
        QTest::newRow("z is known") << "hotkey_char_z" << "" << "hotKey" << 0;
        QTest::newRow("left is forgotten") << "hotkey_direct_Left" << "" << "hotKey" << 1;
        QTest::newRow("right is known") << "hotkey_direct_Right" << "" << "hotKey" << 0;
        QTest::newRow("c picks the third option") << "hotkey_sn_c" << "" << "option" << 2;
        QTest::newRow("4 picks the fourth option") << "hotkey_sn_4" << "" << "option" << 3;
        QTest::newRow("ctrl+2") << "hotkey_ctrl_2" << "" << "ctrl" << 2;
        QTest::newRow("r speaks") << "hotkey_char_r" << "" << "speak" << -1;
    }

    void hotKeyActions()
    {
        QFETCH(QString, name);
        QFETCH(QString, grabType);
        QFETCH(QString, signal);
        QFETCH(int, argument);
        pref()->setValue(QStringLiteral("combox_item_num"), 3);
        NormalQuestion* card = makeCard(3);
        // Needed by the Left and Right rows: without this flag those two hot keys are not created
        // and the lookup below would fail.
        card->setProperty("direct_key", true);
        card->setProperty("grab_key_type", grabType);
        card->showQuestion();
        card->show();
        QSignalSpy hotKey(card, &QuestionBase::sglHotKeyEvent);
        QSignalSpy unknown(card, &QuestionBase::sglKeyUnkown);
        QSignalSpy option(card, &QuestionBase::optionItemSelectedByKey);
        QSignalSpy ctrl(card, &QuestionBase::sglHotCtrlKey);
        QSignalSpy speak(CardMedia::instance(), &CardMedia::speakRequested);
        QShortcut* key = shortcut(name);
        QVERIFY2(key, qPrintable("no shortcut " + name));
        // Emitting the signal stands in for the key press, so the test does not depend on the
        // window having the focus.
        emit key->activated();

        const QMap<QString, QSignalSpy*> spies = {
            {"hotKey", &hotKey}, {"unknown", &unknown}, {"option", &option}, {"ctrl", &ctrl}, {"speak", &speak}};
        // Checks the other spies for silence as well, so a key that does its own work and
        // something extra still fails.
        for (auto it = spies.cbegin(); it != spies.cend(); ++it)
            QCOMPARE(it.value()->count(), it.key() == signal ? 1 : 0);
        if (signal == "hotKey" || signal == "option" || signal == "ctrl")
            QCOMPARE(spies.value(signal)->first().first().toInt(), argument);
    }

    void ctrlDigitBeyondTheSettingEmitsNothing()
    {
        pref()->setValue(QStringLiteral("combox_item_num"), 3);
        NormalQuestion* card = makeCard(3);
        card->showQuestion();
        card->show();
        // The hot key was created under the old count of 3 and still exists. The limit therefore
        // has to be looked at again on activation, where 2 is no longer below 2.
        pref()->setValue(QStringLiteral("combox_item_num"), 2);
        QSignalSpy ctrl(card, &QuestionBase::sglHotCtrlKey);
        emit shortcut("hotkey_ctrl_2")->activated();
        QCOMPARE(ctrl.count(), 0);
        // Switching the hot keys off disables them in place, unlike hide(), which deletes them.
        card->setShortcutsEnabled(false);
        for (QShortcut* s : card->shortcuts())
            QVERIFY(!s->isEnabled());
    }

    // ---- Showing the answer ----

    void showAnswerSignalsAndAutoSpeak_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("speakable");
        QTest::addColumn<bool>("autoRead");
        QTest::addColumn<bool>("show");
        QTest::addColumn<int>("spoken");
        QTest::newRow("learning reveal speaks") << 3 << true << true << true << 1;
        QTest::newRow("auto read off") << 3 << true << false << true << 0;
        QTest::newRow("kbase not pronounced") << 3 << false << true << true << 0;
        QTest::newRow("hiding never speaks") << 3 << true << true << false << 0;
        QTest::newRow("exam reveal speaks") << 4 << true << true << true << 1;
        QTest::newRow("evaluation reveal speaks") << 5 << true << true << true << 1;
        // Auto read is on and the kbase is pronounced here, so the mode alone keeps the card
        // silent.
        QTest::newRow("detail view never reads by itself") << 2 << true << true << true << 0;
    }

    void showAnswerSignalsAndAutoSpeak()
    {
        QFETCH(int, mode);
        QFETCH(bool, speakable);
        QFETCH(bool, autoRead);
        QFETCH(bool, show);
        QFETCH(int, spoken);
        pref()->setValue(QStringLiteral("%1/autoread").arg(uid()), autoRead);
        NormalQuestion* card = makeCard(mode, 1, speakable);
        card->showQuestion();
        QSignalSpy appeared(card, &QuestionBase::answerDidAppear);
        QSignalSpy disappeared(card, &QuestionBase::answerDidDisappear);
        QSignalSpy speak(CardMedia::instance(), &CardMedia::speakRequested);
        card->showAnswer(show, true, false);
        QCOMPARE(card->answerShown, show);
        QCOMPARE(appeared.count(), show ? 1 : 0);
        QCOMPARE(disappeared.count(), show ? 0 : 1);
        if (show)
            QCOMPARE(appeared.first().first().toBool(), true);
        QCOMPARE(speak.count(), spoken);
        // The second argument of the request is the card's mode, for example 4 for the exam row.
        if (spoken)
            QCOMPARE(speak.first().at(1).toInt(), mode);
        auto* answer = card->findChild<QLabel*>("a_normal");
        // A hidden answer is painted transparent and its label keeps the text, so the meaning is
        // expected in both cases below.
        QCOMPARE(answer->styleSheet() == QLatin1String("color: transparent"), !show);
        QCOMPARE(answer->text(), QStringLiteral("meaning 1"));
        // The items have no memory aid: asked for, the brief notes have
        // nothing to show and stay hidden.
        if (auto* brief = card->findChild<QLabel*>("briefNotes"))
            QVERIFY2(brief->isHidden(), "empty brief notes are shown");
    }

    void swappedLearningCardHidesTheQuestionUntilClicked()
    {
        NormalQuestion* card = makeCard(3);
        card->swapped = true;
        card->showQuestion();
        auto* question = card->findChild<QLabel*>("q_normal");
        auto* answer = card->findChild<QLabel*>("a_normal");
        // Swapping exchanges the texts and not the labels: q_normal now holds the meaning and
        // a_normal the word, and a_normal is still the one that starts covered.
        QCOMPARE(question->text(), QStringLiteral("meaning 1"));
        QCOMPARE(answer->text(), QStringLiteral("word1"));
        QCOMPARE(answer->styleSheet(), QStringLiteral("color: transparent"));
        QCOMPARE(answer->cursor().shape(), Qt::PointingHandCursor);
        QSignalSpy appeared(card, &QuestionBase::answerDidAppear);
        // The covered label is itself the switch: a press uncovers it and clears its style, and
        // the next press covers it again.
        press(answer);
        QCOMPARE(appeared.count(), 1);
        QVERIFY(card->answerShown);
        QVERIFY(answer->styleSheet().isEmpty());
        press(answer);
        QVERIFY2(!card->answerShown, "a second click hides the answer again");
    }

    void detailViewLabelsDoNotToggleTheAnswer()
    {
        NormalQuestion* card = makeCard(2);
        card->showQuestion();
        // The same press that toggles the answer on a learning card must do nothing in mode 2.
        press(card->findChild<QLabel*>("q_normal"));
        QVERIFY(!card->answerShown);
        QVERIFY(card->property("isDetail").toBool());
    }

    void soundmarkLine_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::newRow("soundmark in brackets") << 1 << "[w1]";
        QTest::newRow("empty soundmark hides the label") << 2 << "";
    }

    void soundmarkLine()
    {
        QFETCH(int, item);
        QFETCH(QString, text);
        NormalQuestion* card = makeCard(3, item);
        card->showQuestion();
        auto* soundmark = card->findChild<QLabel*>("soundmark_normal");
        // The card is never shown here, so isVisible() would be false for all its children.
        // isHidden() tells whether the label itself was hidden.
        QCOMPARE(soundmark->isHidden(), text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(soundmark->text(), text);
        // The speaker button does not depend on the soundmark and stays for both items.
        QVERIFY(!card->findChild<QToolButton*>("speaker")->isHidden());
    }

    void disablingHotKeysClearsTheSpeakerTip()
    {
        NormalQuestion* card = makeCard(3);
        card->showQuestion();
        auto* speaker = card->findChild<QToolButton*>("speaker");
        QVERIFY(!speaker->toolTip().isEmpty());
        // Done before show(), so the card must remember it and create no hot keys when it appears.
        card->setHotKeyEnabled(false);
        QVERIFY(speaker->toolTip().isEmpty());
        card->show();
        QVERIFY2(card->shortcuts().isEmpty(), "no hot keys while they are disabled");
    }

    void detailViewOfUnsavedOrLinkedKrecord()
    {
        NormalQuestion* card = makeCard(2);
        VokKrecord record = card->krecord;
        // Together these changes make a record with no local id and no text that points to another
        // one by link_id. The card then hides its buttons and shows a notice in place of the
        // question.
        record.id = 0;
        record.question.clear();
        record.answer.clear();
        record.link_id = refId(3);
        card->setKrecord(record);
        card->showQuestion();
        QVERIFY2(card->findChild<QFrame*>("questionButtonsFrame")->isHidden(),
                 "a krecord without local id has no buttons");
        QCOMPARE(card->findChild<QLabel*>("q_normal")->text(), QStringLiteral("Need online to learn this krecord!"));
    }

    void placeholderCardsShowTodo_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("fill-blank") << 2;
        QTest::newRow("choice") << 3;
        QTest::newRow("blank-choice") << 5;
    }

    void placeholderCardsShowTodo()
    {
        QFETCH(int, type);
        std::unique_ptr<QuestionBase> card;
        if (type == 2)
            card.reset(new FillBlankQuestion(3, nullptr));
        else if (type == 3)
            card.reset(new ChoiceQuestion(3, nullptr));
        else
            card.reset(new BlankchoiceQuestion(3, nullptr));
        QCOMPARE(card->cardType, type);
        card->showQuestion();
        // The second call is deliberate: filling the card again must not add another label.
        card->showQuestion();
        const QList<QLabel*> labels = card->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), QStringLiteral("TODO"));
    }

    // ---- The question-type menu ----

    void questionTypeMenuStoresOnlyChanges()
    {
        // The last argument stores the value as already synced. A write by the menu would reset
        // that mark, which is how the test later tells that choosing the current type wrote
        // nothing.
        QVERIFY(VokDbPrefs::instance()->setValue("qtype", "1", 1));
        NormalQuestion* card = makeCard(3);
        card->showQuestion();
        auto* button = card->findChild<QPushButton*>("qtypeBtn");
        QVERIFY2(!button->isHidden(), "a kbase of kind 0 offers the question-type menu");
        QMenu* menu = QuestionBase::qtypeMenu();
        QCOMPARE(button->menu(), menu);
        // The menu brings its check marks up to date when it is about to open; emitting the signal
        // does this without a popup on the screen.
        emit menu->aboutToShow();
        QCOMPARE(menu->property("qtype").toInt(), 1);
        QCOMPARE(menu->property("atoq").toInt(), 0);
        // Finds an entry by its data: small numbers are question types, and 100 and up are
        // directions, so 102 is stored as atoq 2. Separators are skipped because their empty data
        // would read as 0.
        const auto action = [menu](int data) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->data().toInt() == data)
                    return a;
            return static_cast<QAction*>(nullptr);
        };
        QVERIFY(action(1)->isChecked());
        QVERIFY(action(100)->isEnabled() && action(100)->isChecked());

        QSignalSpy changed(card, &QuestionBase::changeQType);
        // Both entries are already in force, so there must be no signal and no write.
        emit menu->triggered(action(1));
        emit menu->triggered(action(100));
        QCOMPARE(changed.count(), 0);
        int synced = -1;
        VokDbPrefs::instance()->values({"qtype"}, &synced);
        QCOMPARE(synced, 1);

        emit menu->triggered(action(3));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(VokDbPrefs::instance()->value("qtype"), QStringLiteral("3"));
        VokDbPrefs::instance()->values({"qtype"}, &synced);
        // A real change is stored as not yet synced.
        QCOMPARE(synced, 0);
        emit menu->triggered(action(102));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(VokDbPrefs::instance()->value("atoq"), QStringLiteral("2"));

        // A listening type leaves no direction to choose.
        emit menu->aboutToShow();
        QVERIFY(action(3)->isChecked());
        // The direction stored a moment ago is neither checked nor enabled while type 3 is in
        // force.
        QVERIFY(!action(102)->isEnabled());
        QVERIFY(!action(102)->isChecked());
    }

    void questionTypeMenuFollowsTheLastCard()
    {
        NormalQuestion* first = makeCard(3);
        first->showQuestion();
        auto* second = new NormalQuestion(3, nullptr);
        // Owned here and not through makeCard(), which would delete the first card. Both have to
        // be alive to show that the shared menu reports to the card that filled its question last.
        std::unique_ptr<QuestionBase> keep(second);
        second->setKrecord(VokTest::cardKrecord(m_book, 2));
        second->showQuestion();
        QSignalSpy firstChanged(first, &QuestionBase::changeQType);
        QSignalSpy secondChanged(second, &QuestionBase::changeQType);
        QMenu* menu = QuestionBase::qtypeMenu();
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (a->data().toInt() == 4)
                emit menu->triggered(a);
        QCOMPARE(firstChanged.count(), 0);
        QCOMPARE(secondChanged.count(), 1);
    }

    // ---- Notebook, remember and marks ----

    void notebookButtonIgnoresClicksWithinOneSecond()
    {
        // Without this user, adding a note fails, as failedNotebookChangeRestoresTheButton()
        // shows.
        m_fixture->addNotebookUser();
        NormalQuestion* card = makeCard(2);
        card->showQuestion();
        auto* button = card->findChild<QPushButton*>("notebook");
        QVERIFY(!button->isChecked());
        const QString id = card->krecord._id;

        button->click();
        QVERIFY(card->inNotebook());
        QVERIFY(VokKrecords::instance()->isNoteExists(id));
        QVERIFY(button->isChecked() && button->isEnabled());

        m_clock->advanceMsecs(900);
        button->click();
        QVERIFY2(VokKrecords::instance()->isNoteExists(id), "a second click in the same second is ignored");
        // A checkable button flips by itself on each click, so after an ignored click the card has
        // to set it back.
        QVERIFY2(button->isChecked(), "an ignored click leaves the button as the notebook is");

        // This makes 1100 ms since the accepted click but only 200 ms since the ignored one. The
        // click works, so an ignored click does not start the second anew.
        m_clock->advanceMsecs(200);
        button->click();
        QVERIFY(!card->inNotebook());
        QVERIFY(!VokKrecords::instance()->isNoteExists(id));
        QVERIFY(!button->isChecked());
    }

    void commentsButtonAsksForTheCardsKrecord()
    {
        NormalQuestion* card = makeCard(2);
        card->showQuestion();
        QSignalSpy comments(card, &QuestionBase::commentsRequested);
        card->findChild<QPushButton*>("comments")->click();
        QCOMPARE(comments.count(), 1);
        QCOMPARE(comments.first().at(0).value<VokKrecord>()._id, card->krecord._id);
    }

    void failedNotebookChangeRestoresTheButton()
    {
        // Nobody has a notebook here: adding fails.
        NormalQuestion* card = makeCard(2);
        card->showQuestion();
        auto* button = card->findChild<QPushButton*>("notebook");
        // The click flips the button before the failure is known; the card must flip it back and
        // leave it enabled for another try.
        button->click();
        QVERIFY(!card->inNotebook());
        QVERIFY(!button->isChecked());
        QVERIFY(button->isEnabled());
    }

    void rememberButtonReadsOnlyTheCurrentUsersLevel()
    {
        VokTest::FixtureMem other;
        other.uid = QStringLiteral("5a0000000000000000000002");
        // The row is for the same krecord as the card's, so a lookup by krecord alone would find
        // it and wrongly hide the remember button.
        other.krid = refId(1);
        other.level = 12;
        other.kbiid = m_kbiid;
        m_fixture->addMemRow(other);

        NormalQuestion* card = makeCard(2);
        card->showQuestion();
        QVERIFY2(!card->findChild<QPushButton*>("rememberbtn")->isHidden(),
                 "another user's row must not count as this user's level");
        QVERIFY(card->findChild<QToolButton*>("markAsBtn")->isHidden());

        VokTest::FixtureMem own = other;
        own.uid = uid();
        own.level = 12;
        m_fixture->addMemRow(own);
        // The row was written behind the card's back, so the card has to be told to read the level
        // again.
        card->updataRememberBtn();
        QVERIFY(card->findChild<QPushButton*>("rememberbtn")->isHidden());
        QVERIFY(!card->findChild<QToolButton*>("markAsBtn")->isHidden());
        QCOMPARE(card->memLevel(), 12);
        VokKbases* kbases = VokKbases::instance();
        // The label is reached in two steps, from level 12 to its rank and from the rank to its
        // name, so the test holds no rank name itself.
        QCOMPARE(card->findChild<QLabel*>("rankLabel")->text(),
                 kbases->levelName(m_kbiid, kbases->rankOfLevel(m_kbiid, 12)));
    }

    void rememberWritesTheFirstLevel()
    {
        NormalQuestion* card = makeCard(2, 3);
        card->showQuestion();
        QSignalSpy ranked(card, &QuestionBase::rankChanged);
        card->findChild<QPushButton*>("rememberbtn")->click();
        QCOMPARE(ranked.count(), 1);
        // Remembering stores the lowest level of rank 0, the point where the ranks of this kbase
        // begin.
        QCOMPARE(memLevel(uid(), 3).toInt(), VokKbases::instance()->rankMinLevel(m_kbiid, 0));
        QVERIFY(card->findChild<QPushButton*>("rememberbtn")->isHidden());
        QCOMPARE(card->findChild<QLabel*>("rankLabel")->text(), VokKbases::instance()->levelName(m_kbiid, 0));
    }

    void markMenuSetsRanksAndNotes()
    {
        m_fixture->addNotebookUser();
        NormalQuestion* card = makeCard(2, 2);
        card->showQuestion();
        card->show();
        card->onShowMenu();
        QMenu* menu = DictDelegate::instance()->menu(m_kbiid);
        QVERIFY(menu);
        // The menu opens without blocking, so it can be closed at once. Its entries keep the state
        // set while opening, and the checks read that.
        menu->hide();
        // Entries with data from 0 up are ranks; -3 adds to the notebook and -4 removes from it.
        const auto action = [menu](int data) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->data().toInt() == data)
                    return a;
            return static_cast<QAction*>(nullptr);
        };
        QVERIFY2(action(-3)->isVisible() && !action(-4)->isVisible(), "not in the notebook: only 'add'");
        QCOMPARE(menu->property("current_rank").toInt(), 0);

        QSignalSpy ranked(card, &QuestionBase::rankChanged);
        action(4)->trigger();
        QCOMPARE(ranked.count(), 1);
        QCOMPARE(memLevel(uid(), 2).toInt(), VokKbases::instance()->rankMinLevel(m_kbiid, 4));
        // Choosing the rank the krecord already has must not be reported again, so the count stays
        // at 1.
        action(4)->trigger();
        QCOMPARE(ranked.count(), 1);

        action(-3)->trigger();
        QVERIFY(VokKrecords::instance()->isNoteExists(card->krecord._id));
        QVERIFY(card->findChild<QPushButton*>("notebook")->isChecked());
        // Visibility and the current rank are refreshed on opening, so the menu must be opened
        // again to show the new note and rank 4.
        card->onShowMenu();
        menu->hide();
        QVERIFY(action(-4)->isVisible() && !action(-3)->isVisible());
        QCOMPARE(menu->property("current_rank").toInt(), 4);
    }
};

VOK_TEST_MAIN(TestQuestionCard)
#include "tst_questioncard.moc"
