// Shows the main window base with every shipped skin, a dialog and a message
// box, and saves pictures of them (QWidget::grab) for a person to look at.
// Run under Xvfb: QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" skinshot [outdir] [suffix]

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "tovdialog.h"
#include "tovlineedit.h"
#include "tovmainwindow.h"
#include "tovmenuex.h"
#include "tovmenubutton.h"
#include "tovmessagebox.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "tovtipwidget.h"
#include "tovwidgethelper.h"
#include "vokapplication.h"
#include "vokpref.h"
#include "voksheet.h"
#include "voksheetmanager.h"
#include "vokutils.h"

namespace {

// Both globals are set from the command line in main before the first picture is taken, and the
// functions below only read them. The suffix ends each picture's name, so two runs can share a
// folder; the style text that shootSkin writes carries no suffix and is replaced by the later run.
QString g_outDir = QStringLiteral("/tmp/fwshots");
QString g_suffix;

// Runs a nested event loop until the timer ends it, so layout, restyling, paint and timer events
// are delivered before a picture is taken. A plain sleep would leave them queued. The program
// never enters the application's own loop, so these calls are also where deferred deletions
// happen.
void settle(int ms = 120)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window's own pixels keep their transparency; a copy over a plain
// desktop colour shows the shadow as a user would see it.
void save(QWidget* widget, const QString& name)
{
    // grab renders this widget with its child widgets only, so a separate top-level window such as
    // a menu has to be passed in itself.
    const QPixmap shot = widget->grab();
    shot.save(g_outDir + "/" + name + g_suffix + "_raw.png");
    // The desktop image has the picture's size in device pixels, and the ratio is set before the
    // painter opens. At ratio 2 a window of 400x600 gives 800x1200 pixels; without the ratio the
    // painter would draw it at 400x600 and cover only a quarter of the image.
    QImage desk(shot.size(), QImage::Format_ARGB32);
    desk.setDevicePixelRatio(shot.devicePixelRatio());
    desk.fill(QColor("#8e99a6"));
    QPainter painter(&desk);
    painter.drawPixmap(0, 0, shot);
    painter.end();
    desk.save(g_outDir + "/" + name + g_suffix + ".png");
}

class DemoSheet : public VokSheet
{
public:
    DemoSheet(const QString& title, QWidget* parent)
        : VokSheet(parent)
    {
        setTitle(title);
    }
};

// A main window with two sheets under one central widget. Both pointers are public because
// shootSkin and main switch the pages by showing and hiding them directly.
class DemoWindow : public TovMainWindow
{
public:
    DemoWindow()
    {
        auto* central = new QWidget(this);
        // Style sheets can select a widget by its object name, so the names given in these demo
        // classes decide which skin rules may reach it.
        central->setObjectName(QStringLiteral("centralWidget"));
        setCentralWidget(central);
        home = new DemoSheet(QStringLiteral("Vocabulary"), central);
        fillHome();
        list = new DemoSheet(QStringLiteral("Word list"), central);
        list->setFixedBackText(false);
        auto* words = new QListWidget(list);
        for (const char* word : {"abandon", "ability", "absence", "absolute", "absorb", "abstract",
                                 "academic", "accept", "access", "accident", "accompany"})
            words->addItem(QString::fromLatin1(word));
        // Row 2 is "absence"; with a current row the picture also shows how the skin paints a
        // selection.
        words->setCurrentRow(2);
        list->addCenterWidget(words);
        list->addToolbarAction(QStringLiteral("Learn"), QStringLiteral("learnBtn"), false);
        list->addToolbarAction(QStringLiteral("Review"), QStringLiteral("reviewBtn"), true);
        list->addToolbarSpacer();
        list->addToolbarAction(QStringLiteral("Export"), QStringLiteral("exportBtn"), false);
        // An explicitly hidden child stays hidden when its parent is shown, so the window opens on
        // the home page.
        list->hide();
    }

    void fillHome()
    {
        home->homeButtonWidget()->hide();
        home->backButtonWidget()->hide();
        auto* box = new QWidget(home);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(16, 14, 16, 14);
        layout->setSpacing(10);
        auto* heading = new QLabel(QStringLiteral("Today"), box);
        heading->setStyleSheet(QString());
        // font() gives read access only, so a copy is changed and set back; size and family stay
        // those of the label.
        QFont big = heading->font();
        big.setBold(true);
        heading->setFont(big);
        layout->addWidget(heading);
        auto* summary = new QLabel(QStringLiteral("12 new words and 30 reviews are waiting."), box);
        summary->setWordWrap(true);
        layout->addWidget(summary);
        auto* search = new TovLineEdit(box);
        search->lineEdit()->setPlaceholderText(QStringLiteral("Look up a word"));
        search->lineEdit()->setText(QStringLiteral("serendipity"));
        layout->addWidget(search);
        auto* menuButton = new TovMenuButton(true, QStringLiteral("English vocabulary"), box);
        layout->addWidget(menuButton);
        auto* check = new QCheckBox(QStringLiteral("Play the sound of each word"), box);
        check->setChecked(true);
        layout->addWidget(check);
        auto* row = new QHBoxLayout;
        auto* start = new QPushButton(QStringLiteral("Start learning"), box);
        // The same object name as the Create button in DemoDialog, so one skin rule can style the
        // main button in both places.
        start->setObjectName(QStringLiteral("dialog_yes"));
        row->addWidget(start);
        row->addWidget(new QPushButton(QStringLiteral("Book list"), box));
        row->addStretch();
        layout->addLayout(row);
        // Takes up the height left over, which keeps the controls together at the top at each
        // window size used in main.
        layout->addStretch();
        home->addCenterWidget(box);
        home->addToolbarAction(QStringLiteral("Home"), QStringLiteral("homeTab"), true);
        home->addToolbarAction(QStringLiteral("Books"), QStringLiteral("booksTab"), true);
        home->addToolbarAction(QStringLiteral("Statistics"), QStringLiteral("statsTab"), true);
    }

    // Both sheets are children of the central widget and are deleted with it; these pointers own
    // nothing.
    DemoSheet* home = nullptr;
    DemoSheet* list = nullptr;
};

class DemoDialog : public TovDialog
{
public:
    DemoDialog()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 4, 16, 16);
        layout->setSpacing(10);
        layout->addWidget(new QLabel(QStringLiteral("Name of the new book"), this));
        auto* name = new TovLineEdit(this);
        name->lineEdit()->setText(QStringLiteral("Travel phrases"));
        layout->addWidget(name);
        layout->addWidget(new QCheckBox(QStringLiteral("Share with my other devices"), this));
        auto* row = new QHBoxLayout;
        // The stretch comes first here, which pushes the buttons to the right edge; on the home
        // page it comes last and they stay left.
        row->addStretch();
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("dialog_no"));
        auto* ok = new QPushButton(QStringLiteral("Create"), this);
        ok->setObjectName(QStringLiteral("dialog_yes"));
        row->addWidget(cancel);
        row->addWidget(ok);
        layout->addLayout(row);
        setDefaultAnswer(ok);
        helper()->setWindowTitle(QStringLiteral("New book"));
        resize(340, 100);
    }
};

// Takes one skin's pictures in a fixed order: home, list, question, information, menus, dialog.
// Each step closes or hides what it opened, since most pictures show the same outer widget and a
// leftover would appear in the next one. The list sheet stays visible at the end; the next call
// hides it again.
void shootSkin(DemoWindow& window, TovSkin* skin, const QString& tag)
{
    TovSkinItemModel::instance()->setCurrentSkin(skin->name());
    // The style text is kept beside the pictures so that a visual change can be traced to its
    // rule. If the file can't be opened the pictures are still taken.
    QFile css(g_outDir + "/" + tag + ".css");
    if (css.open(QIODevice::WriteOnly))
        css.write(skin->finalCss().toUtf8());
    css.close();
    // Lets the change of skin take effect before the pages are switched.
    settle();
    window.list->hide();
    window.home->show();
    settle();
    save(window.outerWidget(), tag + "_home");

    window.list->show();
    // DemoWindow puts no layout on the central widget, so the sheets are fitted to its current
    // size here, after the list is shown and before the picture.
    VokSheetManager::instance()->resizeSheets(window.centralWidget()->size());
    settle();
    save(window.outerWidget(), tag + "_list");

    // The code below needs the box still open when this call returns: it waits, takes the picture
    // and only then closes the box.
    auto* box = TovMessageBox::question(
        QStringLiteral("Delete the book \"Travel phrases\" and its learning records?"), QString(),
        QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No, true);
    settle(200);
    save(window.outerWidget(), tag + "_question");
    box->close();
    // The box is deleted once events run again, in the next settle, and must not be used after
    // this line.
    box->deleteLater();

    auto* info = TovMessageBox::information(QStringLiteral("The book was saved."), QString(), true);
    settle(200);
    save(window.outerWidget(), tag + "_info");
    info->close();
    info->deleteLater();

    // The settings menu of the title bar's menu button, with its font menu.
    if (QMenu* settings = window.settingsMenu()) {
        // popup returns at once, where exec would block until the menu closes. It expects a screen
        // position, which the geometry of a top-level window gives.
        settings->popup(window.outerWidget()->geometry().topRight());
        settle(150);
        save(settings, tag + "_menu");
        settings->hide();
    }
    if (QMenu* fonts = window.fontMenu()) {
        fonts->popup(window.outerWidget()->geometry().topRight());
        settle(150);
        save(fonts, tag + "_fontmenu");
        fonts->hide();
    }

    // A new dialog for each skin, on the stack; it is closed and its events are handled before it
    // goes out of scope.
    DemoDialog dialog;
    dialog.showDialog();
    settle(200);
    save(window.outerWidget(), tag + "_dialog");
    dialog.close();
    settle();
}

// Lays the double-size icons of the listed folders out in one picture, in the order of the folders
// and by name within each. A folder that does not exist adds nothing.
void drawIconSheet(const QString& skinRoot)
{
    QStringList files;
    QDir root(skinRoot);
    for (const QString& rel : {QStringLiteral("."), QStringLiteral("default"), QStringLiteral("default/glyphs"),
                               QStringLiteral("default/titleglyphs"), QStringLiteral("graphite/glyphs"),
                               QStringLiteral("meadow/titleglyphs")}) {
        const QFileInfoList pngs = QDir(root.filePath(rel)).entryInfoList({"*@2x.png"}, QDir::Files, QDir::Name);
        for (const QFileInfo& png : pngs)
            files << png.absoluteFilePath();
    }
    const int cell = 96;
    const int columns = 8;
    // The row count is rounded up: 8 files give 15 / 8 = 1 row, 9 files give 16 / 8 = 2 rows and
    // an image of 768x192.
    QImage sheet(columns * cell, ((files.size() + columns - 1) / columns) * cell, QImage::Format_ARGB32);
    sheet.fill(QColor("#9aa3ad"));
    QPainter painter(&sheet);
    for (int i = 0; i < files.size(); ++i) {
        const QImage image(files.at(i));
        const QPoint at((i % columns) * cell, (i / columns) * cell);
        // The tile is 88x72 and leaves the bottom of the cell for the name. Rows alternate between
        // white and dark, so an icon's position decides which background it is seen on.
        painter.fillRect(QRect(at + QPoint(4, 4), QSize(cell - 8, cell - 24)),
                         (i / columns) % 2 ? QColor("#2a2e35") : QColor("#ffffff"));
        painter.drawImage(at + QPoint((cell - image.width()) / 2, (cell - 20 - image.height()) / 2), image);
        painter.setPen(Qt::black);
        QFont font = painter.font();
        font.setPixelSize(9);
        painter.setFont(font);
        // The label leaves out the folder, so icons of the same name from two folders can be told
        // apart only by their position.
        painter.drawText(QRect(at.x(), at.y() + cell - 20, cell, 18), Qt::AlignCenter,
                         QFileInfo(files.at(i)).fileName().remove("@2x.png"));
    }
    painter.end();
    sheet.save(g_outDir + "/icons" + g_suffix + ".png");
}

} // namespace

int main(int argc, char** argv)
{
    // The settings of a screenshot run never touch the user's own.
    QTemporaryDir home;
    for (const char* sub : {"/config", "/data", "/cache"})
        QDir().mkpath(home.path() + sub);
    // The environment has to be changed before the application object exists, because paths for
    // settings, data and cache are derived from it. The temporary folder is removed when main
    // returns.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());

    VokApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1)
        g_outDir = args.at(1);
    if (args.size() > 2)
        g_suffix = args.at(2);
    QDir().mkpath(g_outDir);

    // Skin pictures are written relative to the program folder.
    Vok::setApplicationDirOverride(QStringLiteral(VOK_BIN_DIR));
    QDir::setCurrent(QStringLiteral(VOK_BIN_DIR));
    // Declared before the window and after the application, so it outlives the one and is
    // destroyed before the other.
    VokPref pref;
    app.setSettings(&pref);
    pref.setValue(QStringLiteral("disable_css_cache"), true);

    TovSkinItemModel* skins = TovSkinItemModel::instance();
    skins->loadSkins(TovSkin::skinDir());
    drawIconSheet(TovSkin::skinDir());

    DemoWindow window;
    app.setMainWindow(&window);
    window.setTitleBarMode(1);
    window.restoreLayout();
    // Size and position come after restoreLayout so that they win over it. At x 40 and 400 wide,
    // the window leaves most of a 1280 screen free for the menus opened at its top right corner.
    window.outerWidget()->resize(400, 600);
    window.outerWidget()->move(40, 40);
    window.showWindow(true);
    window.home->show();
    settle(300);

    for (int i = 0; i < skins->rowCount(); ++i) {
        TovSkin* skin = skins->skinAt(i);
        shootSkin(window, skin, skin->dirName());
    }

    // Every font size level of the default skin, on the home page.
    TovSkin* base = skins->skinAt(0);
    for (int level = 1; level <= 5; ++level) {
        // Each round starts from the plain path, so the option of one level is not carried into
        // the next.
        QString name = base->path();
        TovSkin::setFontSizeLevelOption(name, level);
        skins->setCurrentSkin(name);
        window.list->hide();
        window.home->show();
        settle();
        save(window.outerWidget(), "default_level" + QString::number(level));
    }

    // The program's own start size, and a tip sliding in.
    skins->setCurrentSkin(base->path());
    // Follows the return to the plain skin path, which drops the level 5 option left by the loop.
    window.outerWidget()->resize(320, 520);
    settle();
    TovTipWidget::instance()->showTip(QStringLiteral("added to notebook."), QStringLiteral("add_note"));
    // A longer wait than elsewhere, to give the tip time to slide in before the picture.
    settle(1100);
    save(window.outerWidget(), "default_small_tip");

    // Maximised: no shadow and the restore button.
    window.outerWidget()->showMaximized();
    settle(400);
    save(window.outerWidget(), "default_maximized");
    window.outerWidget()->showNormal();
    settle();

    // Both shared objects are destroyed while the window, the settings and the application still
    // exist; those locals go afterwards, in reverse order.
    TovTipWidget::destroyInstance();
    TovSkinItemModel::destroyInstance();
    return 0;
}
