// Shows the home page's panels in a harness (the home page itself comes
// later) and saves pictures of them for a person to look at: the task panel
// in its states, the remind dialog with notebook and kbase rows, the banner
// of the visitor and of a user with an avatar, the book apps grid with bars
// and a "new" badge, a folder in the book apps page, the picture wall and the
// album strip. Every run checks the layout itself.
// For real fonts run it under Xvfb (QT_SCALE_FACTOR=2 for the 2x pictures):
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" library_tst_homeshots
// Pictures go to $VOK_HOMESHOTS_DIR, else /tmp/homeshots.
#include <memory>

#include <QLabel>
#include <QPainter>
#include <QSqlQuery>

#include "albumview.h"
#include "apppref.h"
#include "bookappmodel.h"
#include "bookappsheet.h"
#include "bookappview.h"
#include "cardfixture.h"
#include "figurefixture.h"
#include "picturescreator.h"
#include "pictureswallview.h"
#include "shotfixture.h"
#include "vokappmemstat.h"
#include "vokbookapps.h"
#include "vokbooks.h"
#include "vokcontent.h"
#include "vokkalvo.h"
#include "vokkrecords.h"
#include "vokreminddialog.h"
#include "vokuserbanner.h"
#include "vokuserremind.h"

using VokTest::DataFixture;

namespace {
// Each leaf app, the pack, the book row and the picture paths share this id; change it in one
// place only.
const QString Book = QStringLiteral("5b00000000000000000000d1");

VokMem::Task task(int newLeft, int secondsLeft, int due)
{
    VokMem::Task t;
    t.newLeft = newLeft;
    t.secondsLeft = secondsLeft;
    t.due = due;
    return t;
}

// A coloured picture with a shape, so crops show.
QImage fixturePicture(int n)
{
    // Sizes vary with n: 0 gives 90x140, 1 gives 160x100, 2 gives 160x140 and 3 gives 90x100, so
    // both upright and wide pictures occur.
    QImage image(n % 3 ? 160 : 90, n % 2 ? 100 : 140, QImage::Format_RGB32);
    // Hue steps of 47 share no factor with 360, so no two of the first 360 pictures have the same
    // background. For n = 4 the hue is 188, and the ellipse takes the opposite one, 368 % 360 = 8.
    image.fill(QColor::fromHsv((n * 47) % 360, 150, 220));
    QPainter painter(&image);
    painter.setBrush(QColor::fromHsv((n * 47 + 180) % 360, 200, 160));
    painter.drawEllipse(image.rect().adjusted(20, 20, -20, -20));
    return image;
}

// Writes a two-level tree. Rows of type 1 are folders, and their comma-separated children name
// other rows by _id: root holds a1 to a4 with f1 between them, and f1 holds a5 and a6. An id added
// to a list needs its own row, and bookAppsGrid counts on f1 having two children.
void appTree(DataFixture& fixture)
{
    auto add = [&fixture](const QString& id, const QString& name, int type, const QString& children,
                          const QString& bkid) {
        fixture.exec(fixture.booksFile(),
                     "insert into bookapps (_id, name, type, session_items, shortcut, children, bkid, books) "
                     "values (?, ?, ?, 20, 0, ?, ?, '')",
                     {id, name, type, children, bkid});
    };
    add("root", "", 1, "a1,a2,a3,f1,a4", "");
    add("a1", "Everyday words", 0, "", Book);
    add("a2", "Travel phrases for the airport, the hotel and the restaurant", 0, "", Book);
    add("a3", "Verbs", 0, "", Book);
    add("f1", "More books", 1, "a5,a6", "");
    add("a4", "Idioms", 0, "", Book);
    add("a5", "Business English", 0, "", Book);
    add("a6", "Exam words", 0, "", Book);
    // There is no where clause, so every kalvo row moves to this tree. An update reaches only rows
    // that exist, so the users must be added first.
    fixture.exec(fixture.coreFile(), "update kalvo set bookapp_id = 'root'");
}

// Every singleton the panels read, made again over the fixture.
void freshPanels()
{
    // VokAppMemStat runs a thread over jobs of BookAppModel's type, so it goes before the model
    // and the data singletons.
    VokAppMemStat::destroyInstance();
    BookAppModel::destroyInstance();
    VokBookapps::destroyInstance();
    VokKalvo::destroyInstance();
    VokBooks::destroyInstance();
    VokKrecords::destroyInstance();
}

// The caller owns the frame, and widgets parented to it are deleted with it. The margins take 32
// pixels each way: a 460x300 host leaves 428x268 for its content.
std::unique_ptr<QFrame> host(const QSize& size)
{
    std::unique_ptr<QFrame> frame = VokTest::pageHost(QStringLiteral("homeHost"));
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(16, 16, 16, 16);
    frame->resize(size);
    return frame;
}
} // namespace

// The tests share one fixture, and Qt Test runs them in the order declared, so the current user
// and the model's percentages set in one test remain for the next.
class TestHomeShots : public QObject
{
    Q_OBJECT

    QString m_dir;
    std::unique_ptr<DataFixture> m_fixture;

private slots:
    void initTestCase()
    {
        m_dir = VokTest::shotDir(QStringLiteral("homeshots"));
        m_fixture.reset(new DataFixture);
        m_fixture->addUser(DataFixture::defaultUid());
        m_fixture->addNotebookUser();
        // Pack number 3 must agree with addBook below and with the pack_3.rdb opened later. The
        // text is what pictureWallAndAlbum expects as the album's title.
        m_fixture->makePack(3, Book, VokTest::numberedItems(30, QStringLiteral("a walk in the park")));
        m_fixture->addBook(Book, "Everyday words", 3);
        QVERIFY(VokTest::selectShippedSkin());
        appTree(*m_fixture);
        // Comes after the rows are written, so a singleton made earlier cannot go on serving data
        // read before them.
        freshPanels();
        AppPref::instance()->setCurrentBookId(Book);
        // Pictures for every item of the book.
        QSqlDatabase pack = m_fixture->open(m_fixture->packsDir() + "/pack_3.rdb");
        QSqlQuery ids(pack);
        QVERIFY(ids.exec("select _id from krecords"));
        int n = 0;
        while (ids.next()) {
            const QString path = AppPref::instance()->booksPath() +
                                 Vok::krecordPicturePath(Book, ids.value(0).toString(), 1, false);
            // QImage::save does not create folders; without this the save would return false and
            // the whole run would stop here.
            QDir().mkpath(QFileInfo(path).path());
            QVERIFY(fixturePicture(n++).save(path));
        }
    }
    void cleanupTestCase()
    {
        // The singletons go while the fixture's files still exist; only then is the fixture itself
        // released.
        freshPanels();
        m_fixture.reset();
    }

    void taskPanelStates()
    {
        auto frame = host(QSize(480, 250));
        auto* layout = static_cast<QVBoxLayout*>(frame->layout());
        // Each pair holds the task map and the second argument of onTaskInfoChanged: no tasks at
        // all, 12 new items with a 3, then 5 new and 8 due.
        const QList<QPair<VokTaskMap, int>> states{{VokTaskMap{}, 0},
                                                   {VokTaskMap{{1, task(12, 0, 0)}}, 3},
                                                   {VokTaskMap{{1, task(5, 0, 8)}}, 0}};
        for (const auto& state : states) {
            auto* panel = new VokUserRemind(frame.get());
            layout->addWidget(panel);
            panel->onTaskInfoChanged(QVariant::fromValue(state.first), state.second, 0);
        }
        auto* idle = new VokUserRemind(frame.get());
        layout->addWidget(idle);
        // This fourth panel gets no task info, so it shows what initPanel alone produces.
        idle->initPanel();
        frame->show();
        VokTest::settleWidgets();
        // The helper returns a description of the fault, so comparing with an empty string prints
        // that text when the check fails.
        QCOMPARE(VokTest::layoutFault(frame.get()), QString());
        QCOMPARE(VokTest::saveShot(frame.get(), m_dir, "taskpanel"), QString());
    }

    void remindDialog()
    {
        VokRemindDialog dialog;
        dialog.setTasks(VokTaskMap{{1, task(12, 1800, 5)}, {2, task(0, 0, 3)}}, 4, 2);
        dialog.resize(420, 320);
        dialog.showDialog();
        VokTest::settleWidgets();
        // Saved before the layout check, because a failed QCOMPARE leaves the function and there
        // would be no picture of the fault.
        QCOMPARE(VokTest::saveShot(&dialog, m_dir, "reminddialog"), QString());
        QCOMPARE(VokTest::layoutFault(&dialog, {"kbaseName", "remindRows"}), QString());
    }

    void banners()
    {
        auto frame = host(QSize(660, 250));
        // The user is switched before each banner is constructed, so the two banners in one frame
        // belong to different users.
        AppPref::instance()->setCurrentUserId(AppPref::visitorUserId());
        frame->layout()->addWidget(new VokUserBanner(frame.get()));
        AppPref::instance()->setCurrentUserId(DataFixture::defaultUid());
        // The first save fails if the avatar's folder is missing; only then does the right side
        // create it and save again. Scaling to 65x65 ignores the aspect ratio, so the 160x140
        // picture is squeezed, not cropped.
        QVERIFY(fixturePicture(4).scaled(65, 65).save(AppPref::instance()->avatarPath()) ||
                (QDir().mkpath(QFileInfo(AppPref::instance()->avatarPath()).path()) &&
                 fixturePicture(4).scaled(65, 65).save(AppPref::instance()->avatarPath())));
        auto* user = new VokUserBanner(frame.get());
        frame->layout()->addWidget(user);
        frame->show();
        VokTest::settleWidgets();
        QCOMPARE(user->shownAvatar(), AppPref::instance()->avatarPath());
        QCOMPARE(VokTest::layoutFault(frame.get()), QString());
        QCOMPARE(VokTest::saveShot(frame.get(), m_dir, "banners"), QString());
    }

    void bookAppsGrid()
    {
        BookAppModel* model = BookAppModel::instance();
        // a1 gets partial values and a3 full ones, while a2 and a4 get none here, so the picture
        // can show different bars side by side.
        model->applyPercent(model->generation(), "a1", 60.0, 25.0);
        model->applyPercent(model->generation(), "a3", 100.0, 100.0);
        model->onBookappImageChanged("a2");
        auto frame = host(QSize(460, 300));
        auto* view = new BookAppView(frame.get());
        frame->layout()->addWidget(view);
        frame->show();
        VokTest::settleWidgets();
        QCOMPARE(VokTest::saveShot(frame.get(), m_dir, "bookapps"), QString());

        BookAppSheet sheet;
        sheet.onEnterApp(model->indexForId("f1"));
        sheet.resize(460, 300);
        sheet.show();
        VokTest::settleWidgets();
        // The two rows are a5 and a6, counted under the folder that onEnterApp made the view's
        // root.
        QCOMPARE(sheet.view()->model()->rowCount(sheet.view()->rootIndex()), 2);
        // A second grid, made after the first, keeps the cells of the edition's
        // distribution file: two apps fit side by side in this width.
        const QModelIndex root = sheet.view()->rootIndex();
        const QRect first = sheet.view()->visualRect(sheet.view()->model()->index(0, 0, root));
        const QRect second = sheet.view()->visualRect(sheet.view()->model()->index(1, 0, root));
        QCOMPARE(second.top(), first.top());
        // QRect::right() is left + width - 1, so cells that touch still pass: one covering 0 to 99
        // has right 99 and its neighbour starts at 100.
        QVERIFY(second.left() > first.right());
        QCOMPARE(VokTest::saveShot(&sheet, m_dir, "bookappsheet"), QString());
    }

    void pictureWallAndAlbum()
    {
        auto frame = host(QSize(700, 300));
        auto* wall = new PicturesWallView(frame.get());
        // Keeps the album from squeezing the wall in the 268 pixels of height they share.
        wall->setMinimumHeight(140);
        frame->layout()->addWidget(wall);
        auto* album = new AlbumView(frame.get());
        frame->layout()->addWidget(album);
        frame->show();
        VokTest::settleWidgets();
        // Refreshed only after the frame is shown and settled, when both widgets have their real
        // sizes.
        wall->refresh();
        album->refresh();
        QCOMPARE(int(wall->items().size()), PicturesWallView::PictureCount);
        // PicturesCreator works in its own thread, so the image arrives later and has to be polled
        // for. Comparing sizes rejects one made for another widget size.
        QTRY_VERIFY(!wall->image().isNull() && wall->image().size() == wall->size());
        // Lets the wall repaint with the image that has just arrived before the picture is taken.
        VokTest::settleWidgets();
        QCOMPARE(album->titleLabel()->text(), QString("a walk in the park"));
        QCOMPARE(VokTest::saveShot(frame.get(), m_dir, "picturewall"), QString());
    }
};

VOK_TEST_MAIN(TestHomeShots)
#include "tst_homeshots.moc"
