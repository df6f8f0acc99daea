/*
 * Exercises the log page on a live VokLogSheet, checking its buffer and its view separately. Text
 * reaches the sheet in two ways: through VokLog, where the event loop must run until the pending
 * refresh is done, or straight through onNewLog followed by onMoveBottom, which brings the buffer
 * into the view without waiting. Each test function and each data row gets its own sheet and
 * settings from init and cleanup, so no test depends on an earlier one.
 */
#include <QAction>
#include <QSignalSpy>
#include <QTextEdit>
#include <QThread>

#include <memory>

#include "apppref.h"
#include "fwtest.h"
#include "voklog.h"
#include "voklogsheet.h"

namespace {

QString line(int n, int width = 0)
{
    QString text = QStringLiteral("line %1;").arg(n);
    if (width > text.size())
        text += QString(width - text.size(), QLatin1Char('x'));
    return text;
}

} // namespace

// The log page: lines gathered into one refresh, the buffer limit, the
// reset after another user's login and the clear action.
class TestLogSheet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linesCloseTogetherShowInOneRefresh();
    void linesFromAWorkerThreadArrive();
    void fullBufferStartsAfresh_data();
    void fullBufferStartsAfresh();
    void anotherUsersLoginEmptiesTheViewOnly_data();
    void anotherUsersLoginEmptiesTheViewOnly();
    void clearLogEmptiesBufferAndView();

private:
    VokLogSheet* m_sheet = nullptr;
};

void TestLogSheet::init()
{
    VokLog::instance()->setLevel(2);
    // The "same user again" row of the login test relies on this id being current before the first
    // login.
    AppPref::instance()->setCurrentUserId(QStringLiteral("user-a"));
    m_sheet = new VokLogSheet;
    m_sheet->resize(400, 300);
    m_sheet->show();
}

void TestLogSheet::cleanup()
{
    delete m_sheet;
    m_sheet = nullptr;
    // The file name has to be read while the instance still exists; the file is removed only after
    // the instance that uses it is gone.
    const QString store = AppPref::instance()->storeFileName();
    AppPref::destroyInstance();
    QFile::remove(store);
}

void TestLogSheet::linesCloseTogetherShowInOneRefresh()
{
    QTextEdit* view = m_sheet->logView();
    QCOMPARE(view->objectName(), QString("logView"));
    QVERIFY(view->isReadOnly());

    VokLog::info(QStringLiteral("first line"));
    VokLog::error(QStringLiteral("broken line"));
    VokLog::info(QStringLiteral("third line"));
    // The lines are queued: nothing shows before the refresh.
    QVERIFY(view->toPlainText().isEmpty());
    // Waiting here runs the event loop, which delivers the queued lines. Their arrival only marks
    // a refresh as pending, so the view must still be empty right after.
    QTRY_VERIFY(m_sheet->isRefreshPending());
    QVERIFY(view->toPlainText().isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(!m_sheet->isRefreshPending(), 2000);
    const QString text = view->toPlainText();
    QVERIFY2(text.contains("first line") && text.contains("broken line") && text.contains("third line"),
             qPrintable(text));
    QVERIFY2(view->toHtml().contains("#ff0000"), "the error line is not red");
    QVERIFY2(text.indexOf("first line") < text.indexOf("third line"), qPrintable(text));
}

void TestLogSheet::linesFromAWorkerThreadArrive()
{
    // The main thread blocks in wait(), so the line can show only once the event loop runs again
    // below. A QThread must have finished before it is deleted, hence the wait before the delete.
    QThread* worker = QThread::create([] { VokLog::info(QStringLiteral("from the worker")); });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    QTRY_VERIFY_WITH_TIMEOUT(m_sheet->logView()->toPlainText().contains("from the worker"), 2000);
}

void TestLogSheet::fullBufferStartsAfresh_data()
{
    QTest::addColumn<int>("filled");
    QTest::addColumn<bool>("keptEarlier");
    // The limit is checked when a further line arrives, against what the buffer already holds:
    // exactly the limit still takes the line, one character more drops everything earlier.
    QTest::newRow("at the limit") << int(VokLogSheet::MaxBufferChars) << true;
    QTest::newRow("one past the limit") << int(VokLogSheet::MaxBufferChars) + 1 << false;
}

void TestLogSheet::fullBufferStartsAfresh()
{
    QFETCH(int, filled);
    QFETCH(bool, keptEarlier);
    // Lines of 1000 characters, the last one making up the rest.
    int n = 0;
    // A fill of 2500 would become lines of 1000, 1000 and 500. Before each of them the buffer is
    // at most at the limit, so the filling itself never triggers the fresh start.
    for (int left = filled; left > 0; left -= 1000)
        m_sheet->onNewLog(QString(), line(++n, qMin(1000, left)));
    QCOMPARE(m_sheet->buffer().size(), filled);
    m_sheet->onNewLog(QString(), QStringLiteral("the newest line"));
    m_sheet->onMoveBottom();
    const QString text = m_sheet->logView()->toPlainText();
    QVERIFY(text.contains("the newest line"));
    QCOMPARE(text.contains("line 1;"), keptEarlier);
    // The exact match also shows that the buffer stores a line as given, with nothing added around
    // it.
    if (!keptEarlier)
        QCOMPARE(m_sheet->buffer(), QString("the newest line"));
}

void TestLogSheet::anotherUsersLoginEmptiesTheViewOnly_data()
{
    QTest::addColumn<QString>("nextUser");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("another user") << "user-b" << true;
    QTest::newRow("the same user again") << "user-a" << false;
}

void TestLogSheet::anotherUsersLoginEmptiesTheViewOnly()
{
    QFETCH(QString, nextUser);
    QFETCH(bool, emptied);
    // The page starts without a user: the first login always counts as new.
    m_sheet->onLoginSucceed();
    m_sheet->onNewLog(QString(), QStringLiteral("before the login<br>"));
    m_sheet->onMoveBottom();
    QVERIFY(!m_sheet->logView()->toPlainText().isEmpty());

    // The user id is switched before the login is reported, since the sheet compares the current
    // user with the one it saw last.
    AppPref::instance()->setCurrentUserId(nextUser);
    m_sheet->onLoginSucceed();
    QCOMPARE(m_sheet->logView()->toPlainText().isEmpty(), emptied);
    // The buffer stays: the next refresh shows the earlier lines again.
    m_sheet->onNewLog(QString(), QStringLiteral("after the login<br>"));
    m_sheet->onMoveBottom();
    const QString text = m_sheet->logView()->toPlainText();
    QVERIFY2(text.contains("before the login") && text.contains("after the login"), qPrintable(text));
}

void TestLogSheet::clearLogEmptiesBufferAndView()
{
    m_sheet->onNewLog(QString(), QStringLiteral("some line<br>"));
    m_sheet->onMoveBottom();
    QAction* clear = m_sheet->clearAction();
    QCOMPARE(clear->text(), QString("Clear Log"));
    clear->trigger();
    QVERIFY(m_sheet->buffer().isEmpty());
    QVERIFY(m_sheet->logView()->toPlainText().isEmpty());
    m_sheet->onNewLog(QString(), QStringLiteral("next line<br>"));
    m_sheet->onMoveBottom();
    // The exact match proves that the old line is gone from both places; trimmed() takes off the
    // line end that the br tag leaves in the plain text.
    QCOMPARE(m_sheet->logView()->toPlainText().trimmed(), QString("next line"));
}

FW_TEST_MAIN(TestLogSheet)
#include "tst_logsheet.moc"
