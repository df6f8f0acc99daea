// Pictures of the update wizard in each shipped skin for a person to look
// at: the download page midway, the finished page, the quit question and
// every message. Run under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" updatershot [outdir] [suffix]
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "standinserver.h"
#include "standinupdates.h"
#include "thread_ols.h"
#include "tovmessagebox.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "tovwidgetposmanager.h"
#include "vokapplication.h"
#include "vokpref.h"
#include "voksingleton.h"
#include "vokupdatewindow.h"
#include "voktest.h"
#include "vokutils.h"

namespace {

// Where the pictures go unless main() gets a folder as its first argument; g_suffix, from the
// second, keeps runs apart within one folder.
QString g_outDir = QStringLiteral("/tmp/updatershots");
QString g_suffix;
std::unique_ptr<StandinServer> g_server;
QString g_service;
QString g_root;
// The process starter set in main() reads this at each call, so shootSkin() can turn a successful
// start into a failed one while the wizard is open.
bool g_startSucceeds = true;

// Runs a nested event loop instead of sleeping, so painting, timers and network traffic in this
// thread go on during the wait.
void settle(int ms = 250)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls about every 20 ms and tests the condition once more at the end, so a change during the
// last wait still counts. The result is false when ms run out.
bool waitFor(const std::function<bool()>& condition, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        settle(20);
    return condition();
}

// The screen as a user sees it: the window and any message over it.
void shoot(const QString& name)
{
    settle();
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window id 0 grabs the whole screen, which is what brings separate top-level message boxes
    // into the picture. With skin "default" and suffix "_a" a file is called
    // "default_finished_a.png".
    screen->grabWindow(0).save(g_outDir + "/" + name + g_suffix + ".png");
}

TovMessageBox* visibleBox()
{
    // Boxes stand alone, or over the window once it shows.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* box = qobject_cast<TovMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

void closeBoxes()
{
    // Searches afresh after each close, because closing a box can change the list of widgets or
    // bring up another box.
    while (TovMessageBox* box = visibleBox())
        box->close();
    settle(50);
}

QPushButton* visibleButton(QWidget* window, const QString& text)
{
    // Hidden pages of the wizard keep their buttons as children, so the text alone could match a
    // button that is not on show.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

QString page(QWidget* window)
{
    auto* stack = window->findChild<QStackedWidget*>(QStringLiteral("verticalStackedWidget"));
    return stack->currentWidget()->objectName();
}

// Publishes one update: the setup file, its digest and the description that the wizard reads. The
// switches set how the server behaves while handing it out.
void offer(const QByteArray& version, int size, StandinUpdateSwitches switches)
{
    // The script takes 17 bytes and "#" fills the rest, so size 400000 means 399983 of them. After
    // "exit 0" they are only a shell comment. The size must be at least 17.
    QByteArray bytes("#!/bin/sh\nexit 0\n");
    bytes.append(QByteArray(size - bytes.size(), '#'));
    VokTest::writeFile(g_root + "/updates/vok-setup-1.0.2.exe", bytes);
    VokTest::writeFile(g_root + "/updates/vok-setup-1.0.2.exe.md5",
                       QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    g_server->updates().setSwitches(switches);
    const QString url = QStringLiteral("http://127.0.0.1:%1/updates/vok-setup-1.0.2.exe").arg(g_server->port());
    // Only the version varies here; the file name stays the same, so an offer of 1.0.1 still
    // points to the 1.0.2 file.
    VokTest::writeFile(QUrl(g_service).toLocalFile(), "[update]\nnumber=1\nversion=" + version + "\nimportance=1\nurl="
                                                         + url.toUtf8() + "\n");
}

std::unique_ptr<VokUpdateWindow> startWizard()
{
    // Clears what an earlier wizard left in the data folder, so that each picture starts from the
    // same state.
    QDir(Vok::userAppDataDir(QStringLiteral("vok"))).removeRecursively();
    auto window = std::make_unique<VokUpdateWindow>(nullptr, Qt::Window | Qt::WindowMinimizeButtonHint
                                                                 | Qt::WindowCloseButtonHint);
    // 1.0.1 is the version given as installed: an offer of 1.0.2 is newer, and an offer of 1.0.1
    // is the same version.
    window->setUpdateParams(QStringLiteral("vok"), QStringLiteral("1.0.1"), QStringLiteral("Vok"),
                            QStringLiteral("zh"), g_service);
    window->checkUpdate();
    return window;
}

void shootSkin(const QString& skin)
{
    TovSkinItemModel::instance()->setCurrentSkin(TovSkin::skinDir() + "/" + skin);
    // Must follow setCurrentSkin(), as it copies its argument from the skin that is current by
    // then.
    TovWidgetPosManager::instance()->setSkin(*TovSkinItemModel::instance()->currentSkin());

    StandinUpdateSwitches slow;
    // Delays the transfer so that there is time to catch the download page at work and to close
    // the window before the end.
    slow.slowChunkMs = 120;
    offer("1.0.2", 400000, slow);
    {
        auto window = startWizard();
        auto* percent = window->findChild<QLabel*>(QStringLiteral("label_6"));
        // A label of "35%" becomes 35; text that is no number becomes 0 and the wait goes on.
        waitFor([&] { return percent->text().remove('%').toInt() >= 35; });
        shoot(skin + "_downloading");
        // Closing in the middle of the download brings up the quit question. The answer No below
        // lets the download run on to the "install" page.
        window->outerWidget()->close();
        waitFor([] { return visibleBox() != nullptr; });
        shoot(skin + "_quit_question");
        visibleBox()->buttonBox()->button(QDialogButtonBox::No)->click();
        waitFor([&] { return page(window.get()) == QLatin1String("install"); });
        shoot(skin + "_finished");

        // From here the process starter reports failure, so a click on Install ends in a message
        // and not in a started program.
        g_startSucceeds = false;
        visibleButton(window.get(), QStringLiteral("Install"))->click();
        waitFor([] { return visibleBox() != nullptr; });
        shoot(skin + "_start_failed");
        closeBoxes();

        // Stands in for the file dialog and names a folder that does not exist, so that saving the
        // copy fails.
        VokUpdateWindow::setSaveFileChooser(
            [](QWidget*, const QString&, const QString&) { return QStringLiteral("/nonexistent/dir/copy.exe"); });
        visibleButton(window.get(), QStringLiteral("Save As..."))->click();
        waitFor([] { return visibleBox() != nullptr; });
        shoot(skin + "_save_failed");
        closeBoxes();
        g_startSucceeds = true;
    }

    // Each row is one offer and the message picture it should end in. The last row differs by
    // offering the installed version, the first two by a switch on the server.
    const struct
    {
        const char* name;
        QByteArray version;
        int size;
        std::function<void(StandinUpdateSwitches&)> change;
    } endings[] = {
        {"download_error", "1.0.2", 200000, [](StandinUpdateSwitches& s) { s.digest = StandinUpdateSwitches::Digest::UpperCase; }},
        {"update_failed", "1.0.2", 200000, [](StandinUpdateSwitches& s) { s.dropHalfway = true; }},
        {"validation_server", "1.0.2", 102400, [](StandinUpdateSwitches&) {}},
        {"latest_version", "1.0.1", 200000, [](StandinUpdateSwitches&) {}},
    };
    for (const auto& ending : endings) {
        // Fresh switches in each round keep one ending's server behaviour from leaking into the
        // next.
        StandinUpdateSwitches switches;
        ending.change(switches);
        offer(ending.version, ending.size, switches);
        auto window = startWizard();
        waitFor([] { return visibleBox() != nullptr; });
        shoot(skin + "_" + ending.name);
        closeBoxes();
    }
}

} // namespace

int main(int argc, char** argv)
{
    VokTest::initEnvironment();
    // Qt takes this attribute into account only when it is set before the application object is
    // made.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    VokApplication app(argc, argv);
    if (argc > 1)
        g_outDir = QString::fromLocal8Bit(argv[1]);
    if (argc > 2)
        g_suffix = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_outDir);
    Vok::setApplicationDirOverride(QStringLiteral(VOK_BIN_DIR));
    QDir::setCurrent(QStringLiteral(VOK_BIN_DIR));
    VokPref pref;
    app.setSettings(&pref);
    // No program is ever launched through this starter; it only answers with the flag.
    Vok::setProcessStarter([](const QString&, const QStringList&, const QString&) { return g_startSucceeds; });

    QTemporaryDir root;
    g_root = root.path();
    QDir().mkpath(g_root + "/updates");
    // Kept as a file URL for the wizard; offer() turns it back into a local path to write the
    // description.
    g_service = QUrl::fromLocalFile(g_root + "/update.ini").toString();
    g_server = std::make_unique<StandinServer>(g_root.toStdString());
    if (!g_server->start(0))
        return 1;
    TovSkinItemModel::instance()->loadSkins(TovSkin::skinDir());
    for (const QString& skin : {QStringLiteral("default"), QStringLiteral("graphite")})
        shootSkin(skin);
    // The server is a global, so without this it would outlive the application object, which ends
    // with main().
    g_server.reset();
    Thread_OLS::stopWorker();
    VokSingletons::destroyAll();
    // pref is declared after app and so is destroyed first; the application must not keep a
    // pointer to it.
    app.setSettings(nullptr);
    return 0;
}
