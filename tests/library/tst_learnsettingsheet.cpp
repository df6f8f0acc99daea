// The learning options page: stored values shown as rows (pauses included,
// with their odd old values), clicks written to the user's row at once, a
// user without a row, "changed" only after a write, and the values of the
// user signed in when the page opens.
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "learnsettingsheet.h"
#include "settingsheetdelegate.h"
#include "vokuserprefs.h"
#include "vokapplication.h"
#include "voktest.h"
#include "vokutils.h"

using VokTest::DataFixture;

namespace {

const QString OtherUid = QStringLiteral("5a0000000000000000000002");

// Reads the table itself, so a value the preferences only hold in memory does not pass. The column
// goes in through arg() because SQL binds values, not names; the uid is bound.
QVariant stored(DataFixture& fixture, const QString& uid, const QString& column)
{
    return fixture.scalar(fixture.userFile(uid), QStringLiteral("select %1 from userprefs where uid = ?").arg(column),
                          {uid});
}

// Sends the signal without a mouse event, so the sheet's handler runs but the list does not move
// its current row by itself.
void click(QListWidget* list, int row)
{
    emit list->itemClicked(list->item(row));
}

} // namespace

// Each test makes its own fixture and sheet. A sheet shows stored values only after refresh(), so
// the tests save first and refresh then; a click writes at once, and closeSheet() is where a
// change is reported.
class TestLearnSettingSheet : public QObject
{
    Q_OBJECT

private slots:
    void pausesShownAsRows_data();
    void pausesShownAsRows();
    void clicksWriteTheRowsValue_data();
    void clicksWriteTheRowsValue();
    void userWithoutARow();
    void changedOnlyAfterAWrite();
    void valuesOfTheUserSignedIn();
};

void TestLearnSettingSheet::pausesShownAsRows_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    // Fractions are dropped, not rounded: 2999 / 1000 is 2 in whole numbers.
    QTest::newRow("yes 2999") << "pause_yes" << 2999 << "2s";
    QTest::newRow("yes 5000") << "pause_yes" << 5000 << "1s";
    // -1 / 1000 is 0 in C++, which fits the first row; -1000 / 1000 is -1, which fits none, and
    // the default of 1s is shown.
    QTest::newRow("yes -1") << "pause_yes" << -1 << "Immediately";
    QTest::newRow("yes -1000") << "pause_yes" << -1000 << "1s";
    QTest::newRow("no 2500") << "pause_no" << 2500 << "2s";
    // A small number stands for the row itself here, while 2500 above is milliseconds.
    QTest::newRow("no 3 (a row number)") << "pause_no" << 3 << "3s";
    // Not cut down to 0 seconds: only a stored 0 is expected to show Immediately in this list.
    QTest::newRow("no 500") << "pause_no" << 500 << "Manually";
    QTest::newRow("no 6000") << "pause_no" << 6000 << "Manually";
    QTest::newRow("no 0") << "pause_no" << 0 << "Immediately";
}

void TestLearnSettingSheet::pausesShownAsRows()
{
    QFETCH(QString, column);
    QFETCH(int, value);
    QFETCH(QString, shown);
    DataFixture fixture;
    QVERIFY(VokUserPrefs::instance()->saveData(DataFixture::defaultUid(), column, value));
    // Declared before the sheet, so it is destroyed after the sheet that points to it.
    SettingSheetDelegate delegate;
    LearnSettingSheet sheet(&delegate);
    sheet.refresh();
    QListWidget* list = column == "pause_yes" ? sheet.knownList() : sheet.forgetList();
    QVERIFY(list->currentItem());
    QCOMPARE(list->currentItem()->text(), shown);
    // In Qt an item can be current without being selected, so both are checked.
    QVERIFY(list->currentItem()->isSelected());
}

// The list column holds object names, which the test looks up with findChild(); a renamed list has
// to be renamed here too.
void TestLearnSettingSheet::clicksWriteTheRowsValue_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("value");
    // Manually is the last case of its own: row 6 is stored as -1 and not as 6000, while row 3
    // becomes 3 * 1000.
    QTest::newRow("no: Manually") << "forget_list" << 6 << "pause_no" << -1;
    QTest::newRow("no: 3s") << "forget_list" << 3 << "pause_no" << 3000;
    QTest::newRow("yes: Immediately") << "known_list" << 0 << "pause_yes" << 0;
    QTest::newRow("yes: 3s") << "known_list" << 3 << "pause_yes" << 3000;
    // This list stores the row less one: row 0 gives -1 and row 5 gives 4. The three lists after
    // it store the row number unchanged.
    QTest::newRow("new order: Auto") << "new_item_order_list" << 0 << "skin_id" << -1;
    QTest::newRow("new order: Out of order") << "new_item_order_list" << 5 << "skin_id" << 4;
    QTest::newRow("answer: Hide") << "show_answer_list" << 2 << "show_new_answer" << 2;
    QTest::newRow("review order: Random") << "review_item_order_list" << 3 << "review_order" << 3;
    QTest::newRow("scheme: Long-term") << "review_scheme_list" << 2 << "review_pattern" << 2;
}

void TestLearnSettingSheet::clicksWriteTheRowsValue()
{
    QFETCH(QString, list);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(int, value);
    DataFixture fixture;
    // A value that differs from the one the click writes.
    QVERIFY(VokUserPrefs::instance()->saveData(DataFixture::defaultUid(), column, 1000));
    // The sheet is made after the 1000 is saved. No case expects 1000, so a click that wrote
    // nothing would fail the comparison.
    LearnSettingSheet sheet(nullptr);
    sheet.refresh();
    click(sheet.findChild<QListWidget*>(list), row);
    QCOMPARE(stored(fixture, DataFixture::defaultUid(), column).toInt(), value);
}

void TestLearnSettingSheet::userWithoutARow()
{
    DataFixture fixture;
    LearnSettingSheet sheet(nullptr);
    sheet.refresh();
    // Read in the same order as the expected texts below; a list moved here has to be moved there
    // as well.
    const QStringList shown{sheet.showAnswerList()->currentItem()->text(),
                            sheet.newItemOrderList()->currentItem()->text(),
                            sheet.reviewItemOrderList()->currentItem()->text(),
                            sheet.reviewSchemeList()->currentItem()->text(),
                            sheet.forgetList()->currentItem()->text(),
                            sheet.knownList()->currentItem()->text()};
    QCOMPARE(shown, QStringList({"Auto", "Auto", "Automatic sequence", "Automatic", "Manually", "1s"}));
    // Showing the page writes nothing; the first click makes the row.
    QCOMPARE(fixture.scalar(fixture.userFile(), "select count(*) from userprefs").toInt(), 0);
    click(sheet.reviewSchemeList(), 1);
    QCOMPARE(fixture.scalar(fixture.userFile(), "select count(*) from userprefs").toInt(), 1);
    QCOMPARE(stored(fixture, DataFixture::defaultUid(), "review_pattern").toInt(), 1);
    // The click was on another list, yet the new row also holds the 1s shown for this one: a row
    // is made with its defaults filled in.
    QCOMPARE(stored(fixture, DataFixture::defaultUid(), "pause_yes").toInt(), 1000);
}

void TestLearnSettingSheet::changedOnlyAfterAWrite()
{
    DataFixture fixture;
    LearnSettingSheet sheet(nullptr);
    // Connected before the first opening, so the counts below run over all three openings.
    QSignalSpy changed(&sheet, &LearnSettingSheet::settingChanged);
    sheet.refresh();
    sheet.closeSheet();
    QCOMPARE(changed.count(), 0);

    // A click on the row already chosen writes again and counts.
    sheet.refresh();
    click(sheet.knownList(), sheet.knownList()->currentRow());
    sheet.closeSheet();
    QCOMPARE(changed.count(), 1);
    // The third opening has no click and the count stays at 1, so a write is reported for its own
    // opening only.
    sheet.refresh();
    sheet.closeSheet();
    QCOMPARE(changed.count(), 1);
}

void TestLearnSettingSheet::valuesOfTheUserSignedIn()
{
    DataFixture fixture;
    fixture.addUser(DataFixture::defaultUid());
    VokUserPrefs* prefs = VokUserPrefs::instance();
    QVERIFY(prefs->saveData(DataFixture::defaultUid(), "review_order", 2));
    LearnSettingSheet sheet(nullptr);
    sheet.refresh();
    QCOMPARE(sheet.reviewItemOrderList()->currentRow(), 2);

    // The same sheet is kept on purpose: the new user has to be picked up by refresh(), not by
    // making a new page.
    AppPref::instance()->setCurrentUserId(OtherUid);
    QVERIFY(prefs->saveData(OtherUid, "review_order", 1));
    sheet.refresh();
    QCOMPARE(sheet.userId(), OtherUid);
    QCOMPARE(sheet.reviewItemOrderList()->currentRow(), 1);
    // The click has to reach the second user's row alone. Theirs goes from 1 to 3, and the first
    // user's 2 is checked again at the end.
    click(sheet.reviewItemOrderList(), 3);
    QCOMPARE(prefs->userPrefById(OtherUid).review_order, 3);
    AppPref::instance()->setCurrentUserId(DataFixture::defaultUid());
    QCOMPARE(prefs->userPrefById(DataFixture::defaultUid()).review_order, 2);
}

VOK_TEST_MAIN_APP(TestLearnSettingSheet)

#include "tst_learnsettingsheet.moc"
