/*
 * Exercises two logs: the VokLog singleton, watched through its newLog signal, and the debug log
 * file that writeDebugLog fills, checked by its size and bytes on disk. The singleton's level
 * outlives a test, so cleanup puts it back to 0 after each one. The debug log also stays on disk
 * between tests, so those that count its bytes delete it first.
 */
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "vokdebuglog.h"
#include "voklog.h"
#include "voktest.h"
#include "vokutils.h"

namespace {

// A file that cannot be opened reads as empty, so comparing two files this way needs a check of
// the actual text beside it.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True when all bytes were taken. The file closes on return, which flushes the bytes before the
// next reader looks.
bool appendTo(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

} // namespace

class TestVokLog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        VokLog::instance()->setLevel(0);
    }

    void threshold_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("lines");
        // The level is a ceiling: errors are recorded from 1 upwards, information from 2.
        QTest::newRow("0 records nothing") << 0 << 0;
        QTest::newRow("1 records errors") << 1 << 1;
        QTest::newRow("2 records both") << 2 << 2;
    }
    void threshold()
    {
        QFETCH(int, threshold);
        QFETCH(int, lines);
        VokLog::instance()->setLevel(threshold);
        // The signal is sent for recorded lines alone, so the spy's count is the number that
        // passed the threshold.
        QSignalSpy spy(VokLog::instance(), &VokLog::newLog);
        VokLog::error("failed");
        VokLog::info("did something");
        QCOMPARE(spy.count(), lines);
    }

    void errorLinesAreRedListItems()
    {
        VokLog::instance()->setLevel(2);
        QSignalSpy spy(VokLog::instance(), &VokLog::newLog);
        VokLog::error("sync <failed>");
        VokLog::info("plain");
        QCOMPARE(spy.count(), 2);
        // The signal carries the raw text first and the HTML line second. Escaping belongs to the
        // second: the first still holds a plain < where the second has &lt;.
        const QString error = spy.at(0).at(1).toString();
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("sync <failed>"));
        QVERIFY2(error.startsWith("<li style=\"color:red;\">") && error.endsWith("</li>"), qPrintable(error));
        QVERIFY2(error.contains(" : sync &lt;failed&gt;"), qPrintable(error));
        QVERIFY(QRegularExpression("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d : ").match(error).hasMatch());
        const QString plain = spy.at(1).at(1).toString();
        QVERIFY2(plain.endsWith(" : plain<br>") && !plain.contains("<li"), qPrintable(plain));
    }

    void debugLogRotatesPastEightKilobytes()
    {
        const QString first = debugLogFilePath();
        QString second = first;
        // Replacing the last 1 in the path by 2 gives the name of the copy.
        second.replace(second.lastIndexOf('1'), 1, '2');
        QFile::remove(first);
        QFile::remove(second);

        // With its newline each line takes 100 bytes, so 81 writes make 8100, still under 8192,
        // and no copy may exist yet.
        const QByteArray line(99, 'x');
        for (int i = 0; i < 81; ++i)
            writeDebugLog("%s", line.constData());
        QCOMPARE(QFileInfo(first).size(), qint64(8100));
        QVERIFY(!QFile::exists(second));

        // The 82nd line brings the log to 8200 bytes, past the limit; the copy already includes
        // that line.
        writeDebugLog("%s", line.constData());
        QVERIFY(QFile::exists(second));
        QCOMPARE(QFileInfo(second).size(), qint64(8200));

        // Every further write refreshes the copy; the log itself keeps growing.
        writeDebugLog("%s %d", "last", 7);
        // The text "last 7" and its newline add 7 bytes to the 8200.
        QCOMPARE(QFileInfo(first).size(), qint64(8207));
        QCOMPARE(QFileInfo(second).size(), qint64(8207));
        QVERIFY(contents(first).endsWith("last 7\n"));
        QCOMPARE(contents(second), contents(first));

        // Lines that reach the log another way (the program's debug lines)
        // are in the copy after the next write too.
        QVERIFY(appendTo(first, "from elsewhere\n"));
        // The copy must be taken from the whole log; passing on just the new line would miss the
        // one appended from outside.
        writeDebugLog("%s", "after");
        QCOMPARE(contents(second), contents(first));
        QVERIFY(contents(second).endsWith("from elsewhere\nafter\n"));
    }

    // Another local user can write the shared temporary folder: a link put
    // at the log's name there, or at its name in this user's own folder,
    // never makes the lines land in the file it points to.
    void debugLogFollowsNoLink_data()
    {
        QTest::addColumn<bool>("inSharedTemp");
        QTest::newRow("link at the old place in the shared temp folder") << true;
        QTest::newRow("link at the log's own name") << false;
    }

    void debugLogFollowsNoLink()
    {
        QFETCH(bool, inSharedTemp);
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const QString path = debugLogFilePath();
        // The log has to lie directly in the user's private folder.
        QVERIFY2(QFileInfo(path).absolutePath() == Vok::privateRuntimeDir(), qPrintable(path));
        QVERIFY(!path.startsWith(QDir::tempPath() + "/" + program));

        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath("victim.txt");
        QVERIFY(VokTest::writeFile(victim, "keep\n"));
        const QString link = inSharedTemp ? QDir::tempPath() + "/" + program + ".1.log" : path;
        // A link cannot be made where a name is taken. Removing a link deletes the link itself and
        // leaves its target alone.
        QFile::remove(link);
        QVERIFY(QFile::link(victim, link));
        writeDebugLog("%s", "secret line");
        // Opened by its real name, so the bytes compared are those of the target, whatever became
        // of the link.
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep\n"));
        QFile::remove(link);
    }

    void debugLogCutsLongLines()
    {
        const QString path = debugLogFilePath();
        QFile::remove(path);
        const QByteArray huge(5000, 'y');
        // Of the 5000 characters 1023 are kept and the newline comes after the cut, so a shortened
        // line still ends properly: 1024 bytes in all.
        writeDebugLog("%s", huge.constData());
        QCOMPARE(QFileInfo(path).size(), qint64(1023 + 1));
    }
};

VOK_TEST_MAIN_CORE(TestVokLog)
#include "tst_voklog.moc"
