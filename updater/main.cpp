// update: the updater program. The main program starts it with seven
// arguments after the program's name:
//   "" <language> <app key> <app version> <display name> <update url> ""
// It asks the online service for a newer version, downloads and verifies the
// package, and lets the user start the installer.
#include <QDir>
#include <QWidget>

#include "qtsingleapplication.h"
#include "thread_ols.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "tovwidgetposmanager.h"
#include "vokdebuglog.h"
#include "vokpref.h"
#include "voksingleton.h"
#include "vokupdatewindow.h"
#include "vokutils.h"

namespace {

constexpr int RequiredArgc = 8;

enum Argument { Language = 2, AppKey = 3, AppVersion = 4, DisplayName = 5, UpdateUrl = 6, Trailing = 7 };

// The skin the main program last used, else the default one; the window
// position manager takes its shadow widths.
void applySkin(VokPref& pref)
{
    const QString name = pref.value(QStringLiteral("last_skin"), QStringLiteral("default")).toString();
    TovSkinItemModel* skins = TovSkinItemModel::instance();
    skins->loadSkins(TovSkin::skinDir());
    const QString dir = TovSkin::skinDir() + QStringLiteral("/") + name;
    pref.setCurrentSkin(dir);
    qDebug("%s", qPrintable(dir));
    // With the user's font choices, as the main program applies the skin.
    QString skinName = QDir(dir).absolutePath();
    TovSkin::setFontSizeLevelOption(skinName, pref.value(QStringLiteral("last_font_size")).toInt());
    TovSkin::setFontFamilyOption(skinName, pref.value(QStringLiteral("last_font_family")).toString());
    if (!skins->setCurrentSkin(skinName) && skins->rowCount() > 0)
        skins->setCurrentSkin(skins->skinAt(0)->path());
    if (const TovSkin* skin = skins->currentSkin())
        TovWidgetPosManager::instance()->setSkin(*skin);
}

void addPluginPath(VokPref& pref)
{
    QDir plugins(pref.dataDir());
    plugins.cd(QStringLiteral("plugins"));
    QCoreApplication::addLibraryPath(plugins.path());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < RequiredArgc)
        return 0;
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QtSingleApplication app(QString(), argc, argv);
    // Debug lines go to the debug log, not to the terminal.
    installDebugLineHandler();
    // Skin style sheets name their pictures relative to the program's folder.
    QDir::setCurrent(Vok::applicationDir());
    VokPref pref;
    app.setSettings(&pref);
    const QString language = QString::fromLocal8Bit(argv[Language]);
    pref.setLanguage(language);
    app.installTranslators(TovSkin::langDir(), language);
    addPluginPath(pref);
    qDebug("orviupdate-argv[7] = %s", argv[Trailing]);

    const QString appKey = QString::fromLocal8Bit(argv[AppKey]);
    if (app.notifyRunningInstance(appKey + QStringLiteral("_update")))
        return 0;

    // The display name may hold any letters: it is read from the decoded
    // command line, not from the narrow arguments.
    const QStringList arguments = QCoreApplication::arguments();
    const QString displayName = arguments.size() >= RequiredArgc ? arguments.at(DisplayName) : QString();

    applySkin(pref);
    int result = 0;
    {
        VokUpdateWindow window(nullptr, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        app.setActivationWindow(window.outerWidget());
        QObject::connect(&window, &VokUpdateWindow::quitRequested, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        window.setUpdateParams(appKey, QString::fromLocal8Bit(argv[AppVersion]), displayName, language,
                               QString::fromLocal8Bit(argv[UpdateUrl]));
        window.checkUpdate();
        result = app.exec();
    }
    Thread_OLS::stopWorker();
    VokSingletons::destroyAll();
    app.setSettings(nullptr);
    return result;
}
