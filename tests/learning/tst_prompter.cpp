/*
 * Exercises the recite grid and the dictation grid directly, without the card around them. Small
 * helpers turn a prompter's cells into strings and turn key names into events, so most cases are
 * table rows: an input text or key list, and the pattern expected afterwards. Mouse and key events
 * are delivered synchronously, so results can be compared on the next line; waiting is left to the
 * delayed finish signal, the blinking caret and the exposure of a window. The skin model is a
 * process-wide singleton that both grids follow for font changes, so it is destroyed after each
 * test.
 */
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

#include "cardfixture.h"
#include "dictationprompter.h"
#include "reciteprompter.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"

namespace {

// The cells as rows of characters, rows joined by "|".
QString rowsOf(const QuestionPrompter& prompter)
{
    QString rows;
    for (const PromptCell& cell : prompter.cells())
        rows += cell.lineBreak ? QChar(QLatin1Char('|')) : cell.ch;
    return rows;
}

// One letter per printable cell: S always shown, R revealed, . hidden.
QString visibility(const QuestionPrompter& prompter)
{
    QString pattern;
    for (const PromptCell& cell : prompter.cells()) {
        // Line-break cells are left out, so a position in the pattern can differ from an index
        // into cells(). For "a<br>明月光" the pattern "S..." has four letters for five cells, and its
        // second letter is cell 2.
        if (!cell.lineBreak)
            pattern += cell.shown ? QLatin1Char('S') : cell.revealed ? QLatin1Char('R') : QLatin1Char('.');
    }
    return pattern;
}

// A key as the learn page hands it on: a letter or digit, or a named key
// ("<BS>", "<DEL>", "<LEFT>", "<RIGHT>", "<HOME>", "<END>", "<RET>",
// "<SPACE>", "<TAB>"), "S+" before a letter for Shift, "C+" for Ctrl.
QKeyEvent keyEvent(const QString& name)
{
    static const QMap<QString, int> named = {
        {"<BS>", Qt::Key_Backspace}, {"<DEL>", Qt::Key_Delete}, {"<LEFT>", Qt::Key_Left},
        {"<RIGHT>", Qt::Key_Right},  {"<HOME>", Qt::Key_Home},  {"<END>", Qt::Key_End},
        {"<RET>", Qt::Key_Return},   {"<TAB>", Qt::Key_Tab},    {"<F1>", Qt::Key_F1},
    };
    // Space is kept out of the table because it carries the text " ", whereas the named keys carry
    // none, apart from Return with "\r".
    if (name == QLatin1String("<SPACE>"))
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    if (named.contains(name))
        return QKeyEvent(QEvent::KeyPress, named.value(name), Qt::NoModifier,
                         name == QLatin1String("<RET>") ? QStringLiteral("\r") : QString());
    // What remains must be a single letter or digit, optionally with a prefix. The string must not
    // be empty, because its first character is read below.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text = name;
    if (text.startsWith(QLatin1String("S+"))) {
        modifiers = Qt::ShiftModifier;
        // Shift also changes the text, as a real keyboard does: "S+c" becomes Key_C with the text
        // "C".
        text = text.mid(2).toUpper();
    } else if (text.startsWith(QLatin1String("C+"))) {
        modifiers = Qt::ControlModifier;
        text = text.mid(2);
    }
    const QChar c = text.at(0);
    // Qt's codes for digits and for Latin letters are consecutive, so the key is an offset: "2"
    // gives Key_0 + 2, which is Key_2, and "c" gives Key_A + 2, which is Key_C. Letters outside A
    // to Z do not fit this formula.
    const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A');
    return QKeyEvent(QEvent::KeyPress, key, modifiers, modifiers == Qt::ControlModifier ? QString() : text);
}

void type(DictationPrompter& prompter, const QStringList& keys)
{
    for (const QString& key : keys) {
        // The event goes straight to handleKey(), so neither focus nor a visible window is needed.
        // The result is dropped: a refused key simply leaves the word as it was, which is what the
        // Shift and Ctrl rows rely on.
        QKeyEvent event = keyEvent(key);
        prompter.handleKey(&event);
    }
}

// The index is one into cells(), so line-break cells count. The rectangles are read after the
// layout call, since a resize may have moved the cells.
QPoint centreOf(QuestionPrompter& prompter, int index)
{
    prompter.cellAt(QPoint(-1, -1)); // lays the cells out at the current width
    return prompter.cells().at(index).rect.center();
}

void press(QWidget* widget, const QPoint& at)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void drag(QWidget* widget, const QPoint& to)
{
    // Qt reports a move with no button of its own and the held ones in the button state, so the
    // left button appears only in the second argument. That is what makes this a drag.
    QMouseEvent event(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// The prompter grids: which characters a recite line hides, how its lines
// break and wrap, the hint and the reveal, and the dictation grid's keys,
// its case-blind check and its delayed, single finish.
class TestPrompter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Runs after every data row too, so a font size or skin chosen by one case does not reach
        // the prompters of the next.
        TovSkinItemModel::destroyInstance();
    }

    void shownCharacters_data()
    {
        QTest::addColumn<int>("codePoint");
        QTest::addColumn<bool>("shown");
        // The rows sit on both sides of the range borders, for instance 0x00FF shown and 0x0100
        // hidden. A border moved by one therefore fails a row.
        QTest::newRow("NUL, start of Latin-1") << 0x0000 << true;
        QTest::newRow("y with diaeresis, end of Latin-1") << 0x00FF << true;
        QTest::newRow("A with macron, past Latin-1") << 0x0100 << false;
        QTest::newRow("Cyrillic Zhe") << 0x0416 << false;
        QTest::newRow("before general punctuation") << 0x1FFF << false;
        QTest::newRow("en quad, start of general punctuation") << 0x2000 << true;
        QTest::newRow("last of general punctuation") << 0x206F << true;
        QTest::newRow("superscript zero, past it") << 0x2070 << false;
        QTest::newRow("start of supplemental punctuation") << 0x2E00 << true;
        QTest::newRow("end of supplemental punctuation") << 0x2E7F << true;
        QTest::newRow("CJK radical, past it") << 0x2E80 << false;
        QTest::newRow("ideographic space") << 0x3000 << true;
        QTest::newRow("last CJK punctuation") << 0x303F << true;
        QTest::newRow("hiragana, past it") << 0x3041 << false;
        QTest::newRow("CJK ideograph") << 0x4E00 << false;
        QTest::newRow("full-width exclamation") << 0xFF01 << true;
        QTest::newRow("last half-width form") << 0xFFEF << true;
        QTest::newRow("past the forms") << 0xFFF0 << false;
    }
    void shownCharacters()
    {
        QFETCH(int, codePoint);
        QFETCH(bool, shown);
        QCOMPARE(QuestionPrompter::isShownCharacter(QChar(ushort(codePoint))), shown);
    }

    void reciteLineHidesWhatIsNeverShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("Latin only is fully visible") << QStringLiteral("The cat, sat.") << QStringLiteral("SSSSSSSSSSSSS");
        QTest::newRow("ideographs hidden, punctuation shown")
            << QStringLiteral("床前明月光，疑是地上霜。") << QStringLiteral(".....S.....S");
        QTest::newRow("Cyrillic hidden") << QStringLiteral("Кот") << QStringLiteral("...");
        QTest::newRow("full-width forms shown") << QStringLiteral("ＡＢ") << QStringLiteral("SS");
    }
    void reciteLineHidesWhatIsNeverShown()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        RecitePrompter prompter;
        prompter.setPromptText(text);
        QCOMPARE(visibility(prompter), pattern);
        // True even for the Latin row, where no cell is hidden. hiddenLeft() tells that the hint
        // is still unused, not that some character is still covered; reciteHintThenReveal() shows
        // the reverse, false while dots remain.
        QVERIFY(prompter.hiddenLeft());
        QCOMPARE(prompter.state(), int(QuestionPrompter::Open));
    }

    void rowBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rows");
        QTest::newRow("br and closing p make three rows") << QStringLiteral("a<br>b</p>c") << QStringLiteral("a|b|c");
        QTest::newRow("two line feeds in a row make one") << QStringLiteral("a\n\nb") << QStringLiteral("a|b");
        QTest::newRow("closing div, spaced closing p, self-closed br")
            << QStringLiteral("a</DIV>b< /p>c<br/>d<br />e") << QStringLiteral("a|b|c|d|e");
        QTest::newRow("a paragraph closed twice breaks once") << QStringLiteral("a</p></p>b") << QStringLiteral("a|b");
        // Case matters for this tag but not for the closing div above: "<BR>" is removed without
        // breaking the row, while "</DIV>" breaks it.
        QTest::newRow("a capital BR is only a tag") << QStringLiteral("a<BR>b") << QStringLiteral("ab");
        QTest::newRow("other tags are removed") << QStringLiteral("<b>a</b><span class='x'>b</span>")
                                                << QStringLiteral("ab");
        QTest::newRow("characters that do not print are dropped") << QStringLiteral("a\tb\rc")
                                                                  << QStringLiteral("abc");
    }
    void rowBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, rows);
        RecitePrompter prompter;
        prompter.setPromptText(text);
        QCOMPARE(rowsOf(prompter), rows);
        const QSize cell = prompter.cellSize();
        QVERIFY2(cell.width() > 4 && cell.height() > 6, "cells are measured from the font");
        int widest = 0;
        for (const QString& row : rows.split(QLatin1Char('|')))
            widest = qMax(widest, row.size());
        const int rowCount = rows.count(QLatin1Char('|')) + 1;
        // The hint is the longest row by the number of rows, plus 12 pixels of height. For "a|b|c"
        // that is one cell wide and three cells high plus 12. At exactly this width nothing wraps,
        // so heightForWidth() has to agree.
        QCOMPARE(prompter.sizeHint(), QSize(widest * cell.width(), rowCount * cell.height() + 12));
        QCOMPARE(prompter.heightForWidth(widest * cell.width()), rowCount * cell.height() + 12);
    }

    void rowsWrapToTheWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("cellsWide");
        QTest::addColumn<int>("rows");
        QTest::newRow("two and a half cells hold two") << QStringLiteral("abcdef") << 2.5 << 3;
        // Wrapping starts afresh after a break: at two cells wide the rows are "ab", "c" and "de".
        // The "d" does not fill the free place after "c".
        QTest::newRow("a break starts a row of its own") << QStringLiteral("abc<br>de") << 2.0 << 3;
        QTest::newRow("narrower than a cell: one cell a row") << QStringLiteral("abc") << 0.5 << 3;
        QTest::newRow("wide enough for all") << QStringLiteral("abc") << 10.0 << 1;
    }
    void rowsWrapToTheWidth()
    {
        QFETCH(QString, text);
        QFETCH(double, cellsWide);
        QFETCH(int, rows);
        RecitePrompter prompter;
        prompter.setPromptText(text);
        const QSize cell = prompter.cellSize();
        // int() cuts the width down to whole pixels, which does not change the result: with a cell
        // 9 pixels wide, 2.5 cells become 22 pixels and still hold two.
        QCOMPARE(prompter.heightForWidth(int(cellsWide * cell.width())), rows * cell.height() + 12);
        // Without a text the height is 0, so the 12 extra pixels belong to a filled grid only.
        QCOMPARE(RecitePrompter().heightForWidth(100), 0);
        QCOMPARE(RecitePrompter().sizeHint(), QSize(0, 0));
    }

    void reciteHintThenReveal()
    {
        RecitePrompter prompter;
        prompter.setPromptText(QStringLiteral("床前，明月光"));
        prompter.resize(prompter.sizeHint() + QSize(10, 0));
        prompter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompter));
        QSignalSpy hits(&prompter, &QuestionPrompter::cellHitted);

        press(&prompter, centreOf(prompter, 2));
        QCOMPARE(hits.count(), 0); // the comma is always shown: nothing to reveal
        // The first press on a hidden character gives the hint instead of opening that character:
        // cells 0 and 5 open, while the pressed cell 3 stays hidden. From then on hiddenLeft() is
        // false.
        press(&prompter, centreOf(prompter, 3));
        QCOMPARE(visibility(prompter), QStringLiteral("R.S..R"));
        QVERIFY(!prompter.hiddenLeft());
        // With the hint used, the same press opens cell 3 and also cell 1 before it, so just cell
        // 4 is left for the drag.
        press(&prompter, centreOf(prompter, 3));
        QCOMPARE(visibility(prompter), QStringLiteral("RRSR.R"));
        drag(&prompter, centreOf(prompter, 4));
        QCOMPARE(visibility(prompter), QStringLiteral("RRSRRR"));
        // Two presses on cell 3 and the drag to cell 4 make three hits; the press on the comma is
        // not among them.
        QCOMPARE(hits.count(), 3);

        // Covering everything also gives the hint back. The next press, on cell 0, opens both ends
        // again, just as the very first one did.
        prompter.setRevealAll(false);
        QCOMPARE(visibility(prompter), QStringLiteral("..S..."));
        QVERIFY(prompter.hiddenLeft());
        press(&prompter, centreOf(prompter, 0));
        QCOMPARE(visibility(prompter), QStringLiteral("R.S..R"));
        prompter.setRevealAll(true);
        QCOMPARE(visibility(prompter), QStringLiteral("RRSRRR"));
        QVERIFY(!prompter.hiddenLeft());

        // With clicks turned off, a press does not even give the hint, although covering the text
        // has just made it available.
        prompter.setClickable(false);
        prompter.setRevealAll(false);
        press(&prompter, centreOf(prompter, 0));
        QCOMPARE(visibility(prompter), QStringLiteral("..S..."));
    }

    void fontChangeHidesAgainButKeepsTheHint_data()
    {
        QTest::addColumn<bool>("hinted");
        QTest::newRow("after the hint") << true;
        QTest::newRow("before the hint") << false;
    }
    void fontChangeHidesAgainButKeepsTheHint()
    {
        QFETCH(bool, hinted);
        RecitePrompter prompter;
        prompter.setPromptText(QStringLiteral("a<br>明月光"));
        if (hinted) {
            // The indexes count the break cell, so the ideographs are cells 2 to 4. The first call
            // uses up the hint and the second, on the last cell, opens what is still covered.
            prompter.onCellClicked(2);
            prompter.onCellClicked(4);
            QCOMPARE(visibility(prompter), QStringLiteral("SRRR"));
        }
        TovSkinItemModel::instance()->notifyFontSizeChanged();
        QCOMPARE(visibility(prompter), QStringLiteral("S..."));
        QCOMPARE(rowsOf(prompter), QStringLiteral("a|明月光"));
        // The hint state outlives the font change in both directions: a used hint stays used
        // although the characters are hidden again, and an unused one is not spent.
        QCOMPARE(prompter.hiddenLeft(), !hinted);
        // A new text starts with a hint again.
        prompter.setPromptText(QStringLiteral("疑是"));
        QVERIFY(prompter.hiddenLeft());
    }

    void dictationCellSize_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QSize>("cell");
        QTest::newRow("level 1") << 1 << QSize(28, 34);
        QTest::newRow("level 2") << 2 << QSize(26, 32);
        QTest::newRow("level 3") << 3 << QSize(24, 30);
        QTest::newRow("level 5") << 5 << QSize(24, 30);
    }
    void dictationCellSize()
    {
        QFETCH(int, level);
        QFETCH(QSize, cell);
        DictationPrompter prompter;
        // Before any skin is loaded the boxes have the size that levels 3 and 5 give below.
        QCOMPARE(prompter.cellSize(), QSize(24, 30));
        TovSkinItemModel* skins = TovSkinItemModel::instance();
        skins->loadSkins(VokTest::binDir() + "/skin");
        QString name = VokTest::binDir() + "/skin/default";
        TovSkin::setFontSizeLevelOption(name, level);
        // Accepts a refusal by setCurrentSkin() when the wanted skin is already the current one,
        // since the test needs the skin and not the change.
        QVERIFY(skins->setCurrentSkin(name) || skins->currentSkin()->name() == name);
        QCOMPARE(skins->currentSkin()->fontSizeLevel(), level);
        // The prompter was built before the level was chosen; this notice is what the test relies
        // on to bring it to the new size.
        skins->notifyFontSizeChanged();
        QCOMPARE(prompter.cellSize(), cell);
        prompter.setPromptText(QStringLiteral("ab\ncd"));
        // Two letters by two rows: at level 1 that is 56 by 80 pixels, from 2 * 28 and 2 * 34 +
        // 12.
        QCOMPARE(prompter.sizeHint(), QSize(2 * cell.width(), 2 * cell.height() + 12));
    }

    void dictationKeys_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("keys");
        // One character for each box: a space where nothing has been typed, and given punctuation
        // as itself.
        QTest::addColumn<QString>("typed");
        // 0 while the word is unfinished, 1 once it is judged right, 2 once it is judged wrong.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("current");
        using L = QStringList;
        QTest::newRow("a right word, case-blind") << "Cat" << L{"c", "a", "t"} << "cat" << 1 << 2;
        QTest::newRow("a letter with Shift is not taken") << "Cat" << L{"S+c", "a"} << "a  " << 0 << 1;
        QTest::newRow("a letter with Ctrl is not taken") << "Cat" << L{"C+c"} << "   " << 0 << 0;
        QTest::newRow("a wrong word turns red, the caret stays on its last box")
            << "cat" << L{"c", "o", "t"} << "cot" << 2 << 2;
        // The caret does not leave the last box, so each further letter replaces the one in it:
        // "cot" becomes "cox".
        QTest::newRow("more wrong letters keep it red") << "cat" << L{"c", "o", "t", "x"} << "cox" << 2 << 2;
        QTest::newRow("backspace after a wrong word takes back the last letter")
            << "apt" << L{"a", "p", "x", "<BS>", "t"} << "apt" << 1 << 2;
        // The two backspaces work differently. The first empties the filled last box and stays
        // there; the second finds that box empty, steps back and empties the "o". Typing "a" and
        // "t" then fills boxes 1 and 2.
        QTest::newRow("backspaced to the wrong letter and retyped")
            << "cat" << L{"c", "o", "t", "<BS>", "<BS>", "a", "t"} << "cat" << 1 << 2;
        // The word is judged when its boxes are all filled, not when the last one is typed in: the
        // "a" goes into box 1 of "cot", and that completes "cat".
        QTest::newRow("corrected, it turns green")
            << "cat" << L{"c", "o", "t", "<HOME>", "<RIGHT>", "a"} << "cat" << 1 << 2;
        QTest::newRow("backspace on an empty box empties the one before")
            << "cat" << L{"c", "a", "<BS>"} << "c  " << 0 << 1;
        QTest::newRow("backspace on a filled box empties only it")
            << "cats" << L{"c", "a", "t", "<LEFT>", "<BS>"} << "ca  " << 0 << 2;
        QTest::newRow("delete on an empty box does nothing") << "cat" << L{"c", "<DEL>"} << "c  " << 0 << 1;
        QTest::newRow("delete on a filled box empties it") << "cat" << L{"c", "<LEFT>", "<DEL>"} << "   " << 0 << 0;
        QTest::newRow("left stops at the first box") << "cat" << L{"<LEFT>", "<LEFT>", "c"} << "c  " << 0 << 1;
        QTest::newRow("end and home") << "cats" << L{"<END>", "s", "<HOME>", "c"} << "c  s" << 0 << 1;
        QTest::newRow("space is taken and changes nothing") << "cat" << L{"<SPACE>", "c"} << "c  " << 0 << 1;
        QTest::newRow("return on an unfinished word judges it wrong") << "cat" << L{"c", "<RET>"} << "c  " << 2 << 1;
        QTest::newRow("given punctuation is skipped") << "o'k" << L{"o", "k"} << "o'k" << 1 << 2;
        QTest::newRow("a word that starts with punctuation starts in its first box")
            << "'tis" << L{"t", "i", "s"} << "'tis" << 1 << 3;
        QTest::newRow("digits are typed") << "b2b" << L{"b", "2", "b"} << "b2b" << 1 << 2;
        // Neither the backspace nor the "x" changes the letters, but Home still moves the caret,
        // hence the current box 0.
        QTest::newRow("a word judged right cannot be changed")
            << "cat" << L{"c", "a", "t", "<BS>", "<HOME>", "x"} << "cat" << 1 << 0;
    }
    void dictationKeys()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, keys);
        QFETCH(QString, typed);
        QFETCH(int, state);
        QFETCH(int, current);
        DictationPrompter prompter;
        prompter.setPromptText(word);
        type(prompter, keys);
        QCOMPARE(prompter.typedText(), typed);
        QCOMPARE(prompter.state(), state);
        QCOMPARE(prompter.currentCell(), current);
        // A word judged wrong stays active, because it can still be corrected; being right is what
        // ends the input.
        QCOMPARE(prompter.isActive(), state != 1);
        QCOMPARE(prompter.isBlinking(), state != 1);
    }

    void dictationLeavesOtherKeysToTheParent_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("tab") << "<TAB>";
        QTest::newRow("F1") << "<F1>";
        QTest::newRow("Ctrl+R, the card's speak key") << "C+r";
        QTest::newRow("shifted letter") << "S+a";
    }
    void dictationLeavesOtherKeysToTheParent()
    {
        QFETCH(QString, key);
        DictationPrompter prompter;
        prompter.setPromptText(QStringLiteral("cat"));
        QKeyEvent event = keyEvent(key);
        QVERIFY(!prompter.handleKey(&event));
        // A new key event starts out accepted, so handleKey() must ignore it explicitly for it to
        // travel on to the parent. Returning false alone would not pass this check.
        QVERIFY(!event.isAccepted());
        QKeyEvent letter = keyEvent(QStringLiteral("c"));
        // Clears the accepted flag first; otherwise the check below would hold even if handleKey()
        // had left the event alone.
        letter.ignore();
        QVERIFY(prompter.handleKey(&letter));
        QVERIFY(letter.isAccepted());
    }

    void dictationFinishesOnceAfterADelay_data()
    {
        QTest::addColumn<bool>("pressReturn");
        QTest::newRow("by itself, 100 ms later") << false;
        QTest::newRow("at once on Return") << true;
    }
    void dictationFinishesOnceAfterADelay()
    {
        QFETCH(bool, pressReturn);
        DictationPrompter prompter;
        QSignalSpy finished(&prompter, &DictationPrompter::manualInputFinish);
        prompter.setPromptText(QStringLiteral("Cat"));
        type(prompter, {"c", "a", "t"});
        // The verdict is there at once, but its signal is held back, so nothing may have been
        // reported yet.
        QCOMPARE(finished.count(), 0);
        if (pressReturn) {
            type(prompter, {"<RET>"});
            QCOMPARE(finished.count(), 1);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 2000);
        }
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        type(prompter, {"<RET>"});
        // 250 ms is longer than the 100 ms delay. If Return had reported the word without
        // cancelling the pending report, the second signal would arrive within this wait.
        QTest::qWait(250);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(prompter.rightCount(), 1);

        // A new word is reported again; a wrong one never finishes by itself.
        prompter.setPromptText(QStringLiteral("dog"));
        QCOMPARE(prompter.rightCount(), 0);
        type(prompter, {"d", "i", "g"});
        QTest::qWait(250);
        QCOMPARE(finished.count(), 1);
        // After "dig" the caret is on the last box. Left moves it to the "i", and the "o" makes
        // the word right, which starts the delayed report again.
        type(prompter, {"<LEFT>", "o"});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 2000);
        QCOMPARE(finished.at(1).at(0).toBool(), true);
    }

    void dictationCaretBlinksWhileShown()
    {
        DictationPrompter prompter;
        prompter.setPromptText(QStringLiteral("cat"));
        QVERIFY(prompter.isBlinking());
        prompter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompter));
        // The caret may be in either phase at this point, so the test waits for a change and not
        // for a given value.
        const bool before = prompter.caretVisible();
        QTRY_VERIFY_WITH_TIMEOUT(prompter.caretVisible() != before, 2000);
        prompter.hide();
        QVERIFY(!prompter.isBlinking());
        QVERIFY(!prompter.isActive());
        prompter.show();
        QVERIFY(prompter.isBlinking());
        QVERIFY(prompter.isActive());
    }

    void dictationClickMovesTheCaretToABox()
    {
        DictationPrompter prompter;
        prompter.setPromptText(QStringLiteral("o'kay"));
        prompter.resize(prompter.sizeHint());
        prompter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompter));
        // In "o'kay" the apostrophe is cell 1 and the "a" is cell 3. A press on the apostrophe
        // below leaves the caret alone, as it is given and not a box to fill.
        press(&prompter, centreOf(prompter, 3));
        QCOMPARE(prompter.currentCell(), 3);
        press(&prompter, centreOf(prompter, 1));
        QCOMPARE(prompter.currentCell(), 3);
        type(prompter, {"a"});
        QCOMPARE(prompter.typedText(), QStringLiteral(" ' a "));
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class; without
// it the meta-object that finds the test slots would be missing.
VOK_TEST_MAIN(TestPrompter)
#include "tst_prompter.moc"
