#include <memory>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "apppref.h"
#include "currentbookpanel.h"
#include "exampackagent.h"
#include "exampackfetch.h"
#include "examoptionsheet.h"
#include "examsupport.h"
#include "shotfixture.h"
#include "vokbooks.h"
#include "standinserver.h"
#include "vokdownloadqueue.h"
#include "vokpackfiles.h"
#include "voksessioncontroller.h"

using VokTest::DataFixture;

namespace {

// A pack download the test drives by hand: it records what the page asks
// and answers as told.
class FakePackAgent : public ExamPackAgent
{
public:
    using ExamPackAgent::ExamPackAgent;
    void setPack(int packId) override { pack = packId; }
    bool startDownload(bool voice) override
    {
        starts << voice;
        return acceptStart;
    }
    bool cancelDownload(bool voice) override
    {
        cancels << voice;
        return acceptCancel;
    }
    QString packName(int packId) const override { return QStringLiteral("Pack No. %1").arg(packId); }

    int pack = 0;
    bool acceptStart = true;
    bool acceptCancel = true;
    QList<bool> starts;
    QList<bool> cancels;
};

FakePackAgent* g_agent = nullptr;

QByteArray md5Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// A zip holding the entries (name, bytes); false when it was not written.
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& entry : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)) || file.write(entry.second) != entry.second.size())
            return false;
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

} // namespace

// The exam option page: choices for an installed book, the download panel
// for a missing pack, a book that allows all items only, the download
// button's states, and the range and count between exams; and the page's
// own pack download against the stand-in server.
class TestExamOptionSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<ExamOptionSheet> m_page;
    const QString m_book = QStringLiteral("5b00000000000000000000f1");
    const QString m_missingA = QStringLiteral("5b00000000000000000000f2");
    const QString m_missingB = QStringLiteral("5b00000000000000000000f3");
    static constexpr int PackA = 11;
    static constexpr int PackB = 12;

    ExamOptionSheet* page() { return m_page.get(); }
    void choose(const QString& bookId) { AppPref::instance()->setCurrentBookId(bookId); }
    void makePage()
    {
        m_page.reset(new ExamOptionSheet);
        m_page->resize(360, 560);
        m_page->showSheet(0);
    }

private slots:
    void initTestCase() { QVERIFY(VokTest::selectShippedSkin()); }

    void init()
    {
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 0, 0);
        VokTest::makeExamBook(*m_fixture, m_book, 6, {});
        for (const auto& missing : {qMakePair(m_missingA, PackA), qMakePair(m_missingB, PackB)}) {
            m_fixture->addBook(missing.first, QStringLiteral("Book of pack %1").arg(missing.second), missing.second);
            m_fixture->addCatalogPack(missing.second);
        }
        ExamPackAgent::setFactory([](QObject* parent) { return g_agent = new FakePackAgent(parent); });
        choose(m_book);
    }

    void cleanup()
    {
        m_page.reset();
        g_agent = nullptr;
        ExamPackAgent::setFactory({});
        for (TovMessageBox* box : VokTest::visibleWindows<TovMessageBox>())
            delete box;
        m_fixture.reset();
    }

    void choicesOrDownloadPanelByPack()
    {
        makePage();
        QVERIFY(page()->optionFrame()->isVisible());
        QVERIFY(!page()->downloadFrame()->isVisible());
        QCOMPARE(page()->bookPanel()->bookName(), QStringLiteral("Exam book"));
        QCOMPARE(page()->bookPanel()->learnButton()->text(), QStringLiteral("Select Book"));

        choose(m_missingA);
        QVERIFY(!page()->optionFrame()->isVisible());
        QVERIFY(page()->downloadFrame()->isVisible());
        QCOMPARE(page()->downloadLabel()->text(),
                 QStringLiteral("The pack Pack No. 11 include the book Book of pack 11 need downloaded."));
        QCOMPARE(g_agent->pack, PackA);
        QCOMPARE(page()->packId(), PackA);
        QCOMPARE(page()->bookPanel()->bookName(), QStringLiteral("Book of pack 11"));

        choose(QString());
        QVERIFY2(page()->optionFrame()->isVisible(), "without a book the choices show");
        QSignalSpy start(page(), &ExamOptionSheet::startExam);
        page()->submitButton()->click();
        QCOMPARE(start.count(), 0);
        QVERIFY(VokTest::shownBox());
        QCOMPARE(VokTest::shownBox()->textLabel()->text(), QStringLiteral("Please select a book."));
    }

    void allItemsOnlyBookForcesAll()
    {
        makePage();
        VokBook book = VokBooks::instance()->bookById(m_book);
        book.reserved = 4;
        page()->setBook(book);
        QVERIFY(page()->rangeButton(-1)->isChecked());
        for (int range : {0, 1})
            QVERIFY(!page()->rangeButton(range)->isEnabled());
        for (int count : ExamOptionSheet::Counts)
            QVERIFY(!page()->countButton(count)->isEnabled());
        QVERIFY(page()->submitButton()->isEnabled());
        QSignalSpy start(page(), &ExamOptionSheet::startExam);
        page()->submitButton()->click();
        QCOMPARE(start.count(), 1);
        QCOMPARE(start.first(), (QVariantList{m_book, 1, -1, 25, 4}));

        // An ordinary book gives the choices back.
        page()->onCurrentBookChanged();
        for (int range : {0, 1})
            QVERIFY(page()->rangeButton(range)->isEnabled());
        QVERIFY(page()->countButton(200)->isEnabled());
    }

    void downloadButtonFollowsTheAgent()
    {
        choose(m_missingA);
        makePage();
        QPushButton* download = page()->downloadButton();

        g_agent->acceptStart = false;
        download->click();
        QVERIFY2(!download->isChecked(), "a refused start unchecks the button");
        g_agent->acceptStart = true;
        download->click();
        QVERIFY(download->isChecked());
        QCOMPARE(g_agent->starts, (QList<bool>{false, false}));

        emit g_agent->packDonwloadProgress(PackA, 40);
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 40%"));
        g_agent->acceptCancel = false;
        download->click();
        QVERIFY2(download->isChecked(), "a refused cancel checks the button again");
        QCOMPARE(download->text(), QStringLiteral("Download Pack - 40%"));

        // The pack lands: the panel gives way to the choices.
        emit g_agent->packDownloadSyncFinished(PackB);
        QVERIFY(page()->downloadFrame()->isVisible());
        m_fixture->makePack(PackA, m_missingA, {VokTest::FixtureItem(QStringLiteral("a"), QStringLiteral("b"))});
        emit g_agent->packDownloadSyncFinished(PackA);
        QVERIFY(!page()->downloadFrame()->isVisible());
        QVERIFY(page()->optionFrame()->isVisible());
        QVERIFY(!download->isChecked());
        QCOMPARE(download->text(), QStringLiteral("Download Pack"));
    }

    void previousBookPackProgressIsIgnored()
    {
        choose(m_missingA);
        makePage();
        page()->downloadButton()->click();
        choose(m_missingB);
        QCOMPARE(g_agent->pack, PackB);
        emit g_agent->packDonwloadProgress(PackA, 50);
        QCOMPARE(page()->downloadButton()->text(), QStringLiteral("Download Pack"));
        emit g_agent->packDonwloadProgress(PackB, 30);
        QCOMPARE(page()->downloadButton()->text(), QStringLiteral("Download Pack - 30%"));
        emit g_agent->packDownloadSyncCanceled(PackA);
        QCOMPARE(page()->downloadButton()->text(), QStringLiteral("Download Pack - 30%"));
    }

    void rangeAndCountSurviveAnExam()
    {
        makePage();
        QTest::mouseClick(page()->countButton(50), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QRadioButton*>(page()->rangeButton(-1)), Qt::LeftButton);
        QSignalSpy start(page(), &ExamOptionSheet::startExam);
        page()->submitButton()->click();
        page()->closeSheet();
        page()->showSheet(1);
        QVERIFY(page()->countButton(50)->isChecked());
        QVERIFY(page()->rangeButton(-1)->isChecked());
        page()->submitButton()->click();
        QCOMPARE(start.count(), 2);
        for (const QVariantList& args : qAsConst(start))
            QCOMPARE(args, (QVariantList{m_book, 1, -1, 50, 0}));
    }

    // The count buttons wrap when the page is narrow and share one row when
    // it is wide.
    void countButtonsWrapWhenNarrow()
    {
        makePage();
        const auto rows = [this] {
            QSet<int> tops;
            for (int count : ExamOptionSheet::Counts)
                tops << page()->countButton(count)->y();
            return tops.size();
        };
        page()->resize(420, 560);
        VokTest::settleWidgets(2);
        QCOMPARE(rows(), 1);
        page()->resize(170, 560);
        VokTest::settleWidgets(2);
        QVERIFY2(rows() >= 2, "a narrow page wraps the count buttons");
        for (int count : ExamOptionSheet::Counts) {
            QRadioButton* button = page()->countButton(count);
            QVERIFY(page()->countFrame()->rect().contains(QRect(button->pos(), button->size())));
        }
    }

    // The page's own download against the server's files: a good zip is
    // installed and the panel hides; a wrong md5 or a zip without the pack
    // installs nothing, entries naming other places are never written.
    void fetchesThePackFromTheServer_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("md5Matches");
        QTest::addColumn<bool>("installed");
        QTest::newRow("good") << QStringList{"pack_11.rdb"} << true << true;
        QTest::newRow("other entries around it")
            << QStringList{"../escaped.rdb", "/tmp/absolute.rdb", "pack_11.rdb"} << true << true;
        QTest::newRow("md5 differs") << QStringList{"pack_11.rdb"} << false << false;
        QTest::newRow("no pack inside") << QStringList{"pack_12.rdb", "../pack_11.rdb"} << true << false;
    }
    void fetchesThePackFromTheServer()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, md5Matches);
        QFETCH(bool, installed);
        ExamPackAgent::setFactory({});

        // The pack as the server holds it: made here, then taken away.
        const QString made = m_fixture->makePack(
            PackA, m_missingA, {VokTest::FixtureItem(QStringLiteral("x"), QStringLiteral("y"))}, 1);
        VokTest::closeFixtureFile(made);
        QFile madeFile(made);
        QVERIFY(madeFile.open(QIODevice::ReadOnly));
        const QByteArray pack = madeFile.readAll();
        madeFile.close();
        QVERIFY(QFile::remove(made));
        QVERIFY(!VokPackFiles::hasDatabasePath(PackA));

        QTemporaryDir root;
        const QString packs = root.path() + "/image/books/packs";
        QVERIFY(QDir().mkpath(packs));
        QList<QPair<QString, QByteArray>> zipped;
        for (const QString& name : entries)
            zipped << qMakePair(name, pack);
        QVERIFY(writeZip(packs + "/pack_11.zip", zipped));
        QFile zip(packs + "/pack_11.zip");
        QVERIFY(zip.open(QIODevice::ReadOnly));
        const QByteArray md5 = md5Matches ? md5Of(zip.readAll()) : md5Of("something else");
        QVERIFY(VokTest::writeFile(packs + "/pack_11.md5", md5 + "\n"));
        StandinServer server(root.path().toStdString());
        QVERIFY(server.start(0));
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:%1/").arg(server.port()));

        choose(m_missingA);
        makePage();
        auto* fetch = qobject_cast<ExamPackFetch*>(page()->downloadAgent());
        QVERIFY(fetch);
        QSignalSpy finished(fetch, &ExamPackAgent::packDownloadSyncFinished);
        QSignalSpy failed(fetch, &ExamPackAgent::packDownloadSyncFailed);
        page()->downloadButton()->click();
        QVERIFY(page()->downloadButton()->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() + failed.count() == 1, 10000);
        QVERIFY(!fetch->isRunning());
        QVERIFY(!page()->downloadButton()->isChecked());
        QCOMPARE(VokPackFiles::hasDatabasePath(PackA), installed);
        QCOMPARE(finished.count(), installed ? 1 : 0);
        QCOMPARE(page()->downloadFrame()->isVisible(), !installed);
        QCOMPARE(page()->optionFrame()->isVisible(), installed);
        if (installed) {
            QFile landed(VokPackFiles::databasePath(PackA));
            QVERIFY(landed.open(QIODevice::ReadOnly));
            QCOMPARE(landed.readAll(), pack);
        } else {
            QVERIFY(VokTest::shownBox());
        }
        // Nothing lands beside the packs folder or at the absolute name.
        QVERIFY(!QFile::exists(m_fixture->dataDir() + "/escaped.rdb"));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/absolute.rdb")));
        QVERIFY(!QFile::exists(m_fixture->dataDir() + "/pack_11.rdb"));
        QVERIFY(QDir(AppPref::instance()->tempDir()).entryList({"pack_11.*"}, QDir::Files).isEmpty());
        // The download's connections go before the server does.
        m_page.reset();
        VokSessionController::destroyInstance();
        VokDownloadQueue::destroyInstance();
    }
};

VOK_TEST_MAIN(TestExamOptionSheet)
#include "tst_examoptionsheet.moc"
