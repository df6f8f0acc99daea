// The learn page's own 加入生词本 in the program's window, where the boxes of
// the main sheet show: several words chosen in the cloud near the notebook's
// 2,000-note limit.

#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>

#include "cardfixture.h"
#include "dictdelegate.h"
#include "learnfixture.h"
#include "learnsheet.h"
#include "mainwindow.h"
#include "mediafixture.h"
#include "messageboxanswer.h"
#include "questionbase.h"
#include "studyoptionsheet.h"
#include "tovmessagebox.h"
#include "tovtipwidget.h"
#include "vokcloudwidget.h"
#include "vokkrecords.h"
#include "voklearncontroller.h"
#include "voktest.h"
#include "windowfixture.h"

using VokTest::DataFixture;

class TestLearnWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    MainWindow* m_window = nullptr;
    const QString m_book = QStringLiteral("5b00000000000000000000d1");

    // The index in the page of the item whose word is word.
    int indexOf(LearnSheet* page, const QString& word)
    {
        VokLearnController* controller = page->controller();
        for (int i = 0; i < controller->count(); ++i) {
            if (controller->itemAt(i).question == word)
                return i;
        }
        return -1;
    }
    // Ctrl and a click on the word of the item at index, as a user adds a
    // word to the cloud's selection.
    void ctrlClickWord(VokCloudWidget* cloud, int index)
    {
        const std::vector<QRect> rects = cloud->wordRects();
        for (int i = 0; i < cloud->wordCount(); ++i) {
            if (cloud->wordAt(i).itemIndex == index) {
                QTest::mouseClick(cloud, Qt::LeftButton, Qt::ControlModifier, rects.at(size_t(i)).center());
                return;
            }
        }
        QFAIL("the word is not in the cloud");
    }
    QAction* addToNotebookAction()
    {
        QMenu* menu = DictDelegate::instance()->menu(1);
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (!action->isSeparator() && action->data().toInt() == -3)
                return action;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        VokTest::workOffline();
    }

    void cleanup()
    {
        StudyOptionSheet::destroyInstance();
        TovTipWidget::destroyInstance();
        if (m_window)
            VokTest::closeMainWindow(m_window);
        QVERIFY(VokTest::waitForMemsWriter());
        m_fixture.reset();
    }

    // Four words chosen in the cloud, the last of them a note already, and
    // 加入生词本 from the rank menu: the notes the notebook has room for are
    // added, the limit is said once when it held words back, and the tip
    // comes only when a word was really added.
    void severalWordsNearTheNotebooksLimit_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("added");
        QTest::newRow("1,997 notes: the three new words fill it") << 1997 << 3;
        QTest::newRow("1,999 notes: one of three added") << 1999 << 1;
        QTest::newRow("2,000 notes: none added") << 2000 << 0;
    }
    void severalWordsNearTheNotebooksLimit()
    {
        QFETCH(int, notes);
        QFETCH(int, added);
        const QString limitText = QStringLiteral("Can not add note, because count exceed 2000.");
        m_fixture.reset(new DataFixture);
        const QString notebook = m_fixture->addNotebookUser();
        QVERIFY(VokTest::selectShippedSkin());
        m_fixture->addKbase(1, 1, 1);
        VokTest::makeLearnBook(*m_fixture, m_book, 5);
        VokTest::installCardPages(*m_fixture);
        VokTest::quietLearnSettings();
        AppPref::instance()->setCurrentBookId(m_book);
        m_window = VokTest::openMainWindow(QRect(0, 0, 900, 680));
        // The tip shows over this window.
        TovTipWidget::destroyInstance();

        StudyOptionSheet::instance()->setup(m_book, 1, -100, 0, false);
        m_window->learnSheet();
        StudyOptionSheet::instance()->button(StudyOptionSheet::LearnNew)->click();
        LearnSheet* page = m_window->learnSheet();
        QVERIFY(page->isVisible());
        QVERIFY(page->currentCard());

        // word1 is a note already; other notes fill the notebook up to
        // `notes`.
        const int noted = indexOf(page, QStringLiteral("word1"));
        QVERIFY(noted >= 0);
        QVERIFY(VokKrecords::instance()->addNote(page->controller()->itemAt(noted)));
        const QString file = m_fixture->dataDir() + "/pack_" + notebook + ".rdb";
        QVERIFY(m_fixture->exec(
            file,
            QStringLiteral("with recursive n(i) as (select 2 union all select i + 1 from n where i < ?) "
                           "insert into krecords (id, _id, link_id, ref_id, kbiid, del, ts, sync) "
                           "select i, 'n' || i, 'l' || i, 'r' || i, 21, 0, 1, 1 from n"),
            {notes}));
        VokTest::closeFixtureFile(file);

        page->findChild<QCheckBox*>(QStringLiteral("multiSelect"))->click();
        VokCloudWidget* cloud = page->cloud();
        for (const char* word : {"word2", "word3", "word4", "word1"})
            ctrlClickWord(cloud, indexOf(page, QString::fromLatin1(word)));
        QCOMPARE(int(cloud->selection().size()), 4);
        QAction* add = addToNotebookAction();
        QVERIFY(add && add->isEnabled());
        add->trigger();

        QCOMPARE(m_fixture->scalar(file, QStringLiteral("select count(*) from krecords where del = 0")).toInt(),
                 notes + added);
        VokTest::closeFixtureFile(file);
        QCOMPARE(VokTest::visibleMessageBoxTexts().count(limitText), added < 3 ? 1 : 0);
        TovTipWidget* tip = TovTipWidget::instance();
        QCOMPARE(tip->isVisible(), added > 0);
        if (added > 0)
            QCOMPARE(tip->titleLabel()->text(), QStringLiteral("added to notebook."));
    }
};

VOK_TEST_MAIN_APP(TestLearnWindow)
#include "tst_learnwindow.moc"
