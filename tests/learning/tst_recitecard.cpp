/*
 * Drives ReciteQuestion cards over a poem of four lines and checks what their labels and prompter
 * show in each mode. init writes a dictionary pack first and then the poem, because one poem
 * krecord is given the id of the dictionary's entry as its ref_id. The helper card sets the
 * krecord, then the context cards, and calls showQuestion last, so a test receives a card that is
 * already filled. Tests of the hidden line compare a short pattern, one letter for each cell, in
 * place of the cells themselves.
 */
#include <memory>

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTextEdit>

#include "cardfixture.h"
#include "normalquestion.h"
#include "recitequestion.h"
#include "reciteprompter.h"

using VokTest::CardItem;
using VokTest::DataFixture;

namespace {

// Gives S for a cell shown from the start, R for a revealed one and a dot for a hidden one,
// leaving out line breaks. Shown is tested first, so such a cell stays S after a reveal. A line of
// five characters and a comma starts as ".....S" and ends as "RRRRRS".
QString visibility(const QuestionPrompter* prompter)
{
    QString pattern;
    for (const PromptCell& cell : prompter->cells()) {
        if (!cell.lineBreak)
            pattern += cell.shown ? QLatin1Char('S') : cell.revealed ? QLatin1Char('R') : QLatin1Char('.');
    }
    return pattern;
}

// Keeps three states apart: 1 for right, 0 for wrong, -1 for no mark. Without the isValid check a
// missing property would convert to false and look like a wrong answer.
int markOf(const QWidget* widget)
{
    const QVariant value = widget->property("cursel_correct");
    return value.isValid() ? int(value.toBool()) : -1;
}

// sendEvent returns only after the widget has handled the press, so the caller can check the
// result at once. It does not take ownership, which is why the event may live on the stack.
void press(QWidget* widget)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// The recite card in each display mode: the lines before the recited one,
// the book and its author, the hidden line and its exam mark, the detail
// view's reference notes and the list's clickable line.
class TestReciteCard : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    const QString m_poem = QStringLiteral("5b00000000000000000000d1");
    const QString m_dictionary = QStringLiteral("5b00000000000000000000d2");
    // Line numbers start at 1 and this list at 0, so the text of line n is at n - 1. Each line has
    // five characters and a punctuation mark, six cells in the prompter.
    const QStringList m_lines = {QStringLiteral("床前明月光，"), QStringLiteral("疑是地上霜。"),
                                 QStringLiteral("举头望明月，"), QStringLiteral("低头思故乡。")};

    VokKrecord line(int ord) { return VokTest::cardKrecord(m_poem, ord); }
    // The card has no parent, so the caller must hand it to setContextCards, which takes
    // ownership, or delete it.
    QuestionBase* contextCard(int ord)
    {
        auto* card = new NormalQuestion(0, nullptr);
        card->setKrecord(line(ord));
        return card;
    }
    // The context holds line numbers in the order in which the rows should show them.
    std::unique_ptr<ReciteQuestion> card(int mode, int ord, const QVector<int>& context = {})
    {
        std::unique_ptr<ReciteQuestion> recite(new ReciteQuestion(mode, nullptr));
        recite->setKrecord(line(ord));
        QVector<QuestionBase*> cards;
        for (int c : context)
            cards << contextCard(c);
        recite->setContextCards(cards);
        recite->showQuestion();
        return recite;
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(5, 1, 2, 0, m_dictionary);
        CardItem entry;
        entry.question = QStringLiteral("静夜思");
        entry.answer = QStringLiteral("Quiet night thoughts");
        entry.notes = QStringLiteral("<div id=\"notes_mmethod\"><p>Memory<br>moonlight taken for frost</p></div>");
        VokTest::makeCardPack(*m_fixture, 4, m_dictionary, {entry}, 5);
        const QString dictionaryEntry = VokTest::cardKrecord(m_dictionary, 1)._id;
        // A failed check in init makes Qt skip the test function, so a missing entry is reported
        // here and not as missing notes later on.
        QVERIFY(!dictionaryEntry.isEmpty());
        const QString file =
            VokTest::makePoemPack(*m_fixture, 3, m_poem, QStringLiteral("静夜思"), QStringLiteral("李白"), m_lines, 5);
        m_fixture->exec(file, QStringLiteral("update krecords set ref_id = ? where id = 2"), {dictionaryEntry});
        VokTest::closeFixtureFile(file);
    }
    void cleanup() { m_fixture.reset(); }

    void learningShowsTheLinesBefore_data()
    {
        QTest::addColumn<QVector<int>>("context");
        QTest::newRow("first line, nothing before") << QVector<int>{};
        QTest::newRow("one line before") << QVector<int>{2};
        QTest::newRow("two lines before") << QVector<int>{1, 2};
    }
    void learningShowsTheLinesBefore()
    {
        QFETCH(QVector<int>, context);
        auto recite = card(3, 3, context);
        // Both rows are checked whatever the context holds, since an unused row has to be hidden.
        for (int row = 0; row < 2; ++row) {
            QLabel* number = recite->contextNumberLabel(row);
            QLabel* text = recite->contextTextLabel(row);
            QVERIFY(number && text);
            QCOMPARE(number->objectName(), QStringLiteral("recitePromptLabel"));
            const bool used = row < context.size();
            QCOMPARE(!number->isHidden(), used);
            QCOMPARE(!text->isHidden(), used);
            if (used) {
                QCOMPARE(number->text(), QStringLiteral("%1.").arg(context.at(row)));
                QCOMPARE(text->text(), m_lines.at(context.at(row) - 1));
            }
        }
        QCOMPARE(recite->indexLabel()->text(), QStringLiteral("3."));
        QCOMPARE(recite->bookNameLabel()->text(), QStringLiteral("静夜思"));
        QCOMPARE(recite->authorLabel()->text(), QStringLiteral("Author: 李白"));
        QCOMPARE(recite->prompter()->promptText(), m_lines.at(2));
        QCOMPARE(visibility(recite->prompter()), QStringLiteral(".....S"));
        QVERIFY(recite->findChild<QFrame*>("reciteContainer"));
        QCOMPARE(recite->cardType, 4);
        QCOMPARE(recite->property("isDetail").toBool(), false);
    }

    void learningHidesTheLineAgain()
    {
        auto recite = card(3, 1);
        RecitePrompter* prompter = recite->prompter();
        prompter->onCellClicked(0);
        prompter->onCellClicked(2);
        // The two clicks leave cell 3 as the only hidden one, so the call to showAnswer below
        // really has something to hide again.
        QCOMPARE(visibility(prompter), QStringLiteral("RRR.RS"));
        // The spy starts after the clicks, so it counts only what showAnswer emits.
        QSignalSpy disappeared(recite.get(), &QuestionBase::answerDidDisappear);
        recite->showAnswer(false, false, false);
        QCOMPARE(visibility(prompter), QStringLiteral(".....S"));
        QVERIFY(prompter->hiddenLeft());
        QCOMPARE(disappeared.count(), 1);
        // The next card's line starts hidden, with its own hint.
        recite->setKrecord(line(2));
        recite->showQuestion();
        QCOMPARE(visibility(prompter), QStringLiteral(".....S"));
        QCOMPARE(recite->indexLabel()->text(), QStringLiteral("2."));
    }

    void examRevealsAndMarks_data()
    {
        // Both answers are option indexes, with -1 for none, and mark is the value expected from
        // markOf.
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("mark");
        QTest::newRow("answered right") << 0 << 0 << 1;
        QTest::newRow("answered wrong") << 0 << 2 << 0;
        // Equal values alone do not mean a right answer: -1 and -1 match, yet the card must carry
        // no mark.
        QTest::newRow("not asked") << -1 << -1 << -1;
        QTest::newRow("no right option, a choice") << -1 << 1 << 0;
    }
    void examRevealsAndMarks()
    {
        QFETCH(int, right);
        QFETCH(int, user);
        QFETCH(int, mark);
        auto recite = card(4, 4);
        // The answers are set after the question is shown, so the mark has to follow from them
        // when showAnswer runs.
        recite->rightAnswer = right;
        recite->userAnswer = user;
        QCOMPARE(recite->indexLabel()->objectName(), QStringLiteral("recite_exam_index"));
        QCOMPARE(recite->indexLabel()->text(), QStringLiteral("4"));
        QCOMPARE(recite->prompter()->objectName(), QStringLiteral("recite_exam_prompter"));
        QCOMPARE(recite->authorLabel()->text(), QStringLiteral("Author: 李白"));

        recite->showAnswer(true, false, false);
        QCOMPARE(visibility(recite->prompter()), QStringLiteral("RRRRRS"));
        QCOMPARE(markOf(recite->rightOrWrongLabel()), mark);
        recite->showAnswer(false, false, false);
        QCOMPARE(visibility(recite->prompter()), QStringLiteral(".....S"));
        // Hiding the answer has to clear the mark altogether. A property left at false would give
        // 0 here, the sign of a wrong answer.
        QCOMPARE(markOf(recite->rightOrWrongLabel()), -1);
    }

    void detailShowsTheLineAndItsReferenceNotes_data()
    {
        QTest::addColumn<int>("ord");
        QTest::addColumn<QString>("notes");
        QTest::newRow("a line with a dictionary entry") << 2 << "moonlight taken for frost";
        QTest::newRow("a line without one") << 1 << "";
    }
    void detailShowsTheLineAndItsReferenceNotes()
    {
        QFETCH(int, ord);
        QFETCH(QString, notes);
        auto recite = card(2, ord);
        QCOMPARE(recite->property("isDetail").toBool(), true);
        QCOMPARE(recite->indexLabel()->text(), QStringLiteral("%1.").arg(ord));
        QCOMPARE(recite->lineLabel()->objectName(), QStringLiteral("reciteLabel"));
        QCOMPARE(recite->lineLabel()->text(), m_lines.at(ord - 1));
        QCOMPARE(recite->notesView()->toPlainText().trimmed(), notes);
        // The detail view shows the line openly in a label, so there is no prompter to hide it.
        QVERIFY(!recite->prompter());
        // The heading in front of the first line break is cut from the reference notes. The check
        // is left out for a line that has none.
        QVERIFY(notes.isEmpty() || !recite->notesView()->toPlainText().contains(QLatin1String("Memory")));
    }

    void listLineTogglesAndHintsItsWrappedHeight()
    {
        // Built by hand because the answer is replaced before the card gets its krecord, which the
        // helper card does not allow.
        std::unique_ptr<ReciteQuestion> recite(new ReciteQuestion(1, nullptr));
        VokKrecord k = line(1);
        k.answer = QStringLiteral("a long line of a poem that will not fit<br>into a narrow list at all");
        recite->setKrecord(k);
        recite->showQuestion();
        QLabel* label = recite->lineLabel();
        QCOMPARE(label->objectName(), QStringLiteral("rectite_list"));
        QCOMPARE(label->text(), k.answer);

        QSignalSpy appeared(recite.get(), &QuestionBase::answerDidAppear);
        press(label);
        QVERIFY(recite->answerShown);
        press(label);
        QVERIFY(!recite->answerShown);
        // The second press hides the line, so only the first one may count as an appearance.
        QCOMPARE(appeared.count(), 1);

        // The same words as the answer, with a newline for the tag, because QFontMetrics measures
        // plain text and would count the tag as letters.
        const QString text =
            QStringLiteral("a long line of a poem that will not fit\ninto a narrow list at all");
        for (int width : {160, 600}) {
            recite->resize(width, 40);
            // The expected height leaves 8 pixels in each direction: at width 160 the text wraps
            // within 152, and 8 is added to the height of the rows. The huge height of the
            // rectangle keeps it from limiting the text.
            const QRect wrapped = QFontMetrics(label->font())
                                      .boundingRect(QRect(0, 0, width - 8, 100000),
                                                    int(label->alignment()) | Qt::TextWordWrap, text);
            QCOMPARE(recite->sizeHint().height(), wrapped.height() + 8);
        }
        // Guards the loop above, which would also pass if the text took the same number of rows at
        // both widths.
        recite->resize(160, 40);
        const int narrow = recite->sizeHint().height();
        recite->resize(600, 40);
        QVERIFY2(narrow > recite->sizeHint().height(), "a narrow list wraps the line into more rows");
    }

    void contextCardsAreOwned()
    {
        std::unique_ptr<ReciteQuestion> recite(new ReciteQuestion(3, nullptr));
        // A QPointer turns null when its object is destroyed, which makes the deletions visible
        // here.
        QPointer<QuestionBase> first = contextCard(1);
        QPointer<QuestionBase> second = contextCard(2);
        QPointer<QuestionBase> third = contextCard(3);
        recite->setContextCards({first, second});
        // The second card is in both lists and has to survive, so only cards missing from the new
        // list may be deleted. The first must be gone when the call returns, as no event loop runs
        // here to carry out a deleteLater.
        recite->setContextCards({second, third});
        QVERIFY(!first);
        QVERIFY(second && third);
        recite.reset();
        QVERIFY(!second && !third);
    }

    void subCardBuildsNothing()
    {
        // With mode 0 the card only carries its krecord, and even showQuestion must not create a
        // child widget.
        ReciteQuestion recite(0, nullptr);
        recite.setKrecord(line(1));
        recite.showQuestion();
        QVERIFY(recite.findChildren<QWidget*>().isEmpty());
    }
};

VOK_TEST_MAIN(TestReciteCard)
#include "tst_recitecard.moc"
