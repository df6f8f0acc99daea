/*
 * Runs a top window of the program: it joins the window to its skinned frame, keeps its layout,
 * builds the settings menu and switches skins and fonts. The constructor sets up helper, frame and
 * moving helper; restoreLayout() then registers the main window, builds the menus and, through
 * initSkinMenu(), sees to the start skin. Menu entries are made when first needed. The skin and
 * font handlers store the choice in the settings and hand TovSkinItemModel a skin name with the
 * font options written into it. Closing saves the layout, then quits or hides.
 */
#include "tovmainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include "qtsingleapplication.h"
#include "tovmenuex.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "tovtitlebar.h"
#include "tovtitlebarwidget.h"
#include "tovwidget.h"
#include "tovwidgetframe.h"
#include "tovwidgethelper.h"
#include "tovwidgetmovinghelper.h"
#include "tovwidgetposmanager.h"
#include "tovwidgetsizinghelper.h"
#include "vokdebuglog.h"
#include "vokframeworkhost.h"
#include "vokpref.h"
#include "voksheetmanager.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

constexpr int UpdateCheckDelayMs = 120000;
constexpr int MaxRecentFamilies = 5;
// Until the user picks a skin from the menu, each start draws one.
constexpr bool RandomSkinByDefault = true;

// Without a settings object the default comes back, so callers need no check of their own.
QVariant setting(const QString& key, const QVariant& defaultValue = QVariant())
{
    const VokPref* pref = Vok::settings();
    return pref ? pref->value(key, defaultValue) : defaultValue;
}

void writeSetting(const QString& key, const QVariant& value)
{
    if (VokPref* pref = Vok::settings())
        pref->setValue(key, value, false);
}

bool isJapaneseEdition()
{
    const VokPref* pref = Vok::settings();
    return pref && pref->isJapaneseEdition();
}

} // namespace

TovMainWindow::TovMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    (void)tr("Initializing...");
    const QIcon icon(TovSkin::skinDir() + "/appicon.png");
    QApplication::setWindowIcon(icon);
    // The name is also the start of the settings key, "mainwindow_layout", that closeEvent()
    // writes and restoreLayout() reads. A window that changes its name must do so before either
    // runs, or the stored layout is not found.
    setObjectName(QStringLiteral("mainwindow"));
    m_fontSizeGroup = new QActionGroup(this);
    m_skinGroup = new QActionGroup(this);

    m_helper = new TovWidgetHelper(this, true, true,
                                   TovWidgetHelper::defaultWindowFlags(flags, QStringLiteral("TovMainWindow")));
    connect(m_helper, &TovWidgetHelper::uiStateDue, this, &TovMainWindow::updateUiState);

    QString title = QCoreApplication::applicationName();
    if (VokPref* pref = Vok::settings()) {
        title = pref->appName();
        if (pref->isBetaVersion())
            title += tr(" (Beta Version %1)").arg(pref->displayVersion());
    }
    m_helper->setWindowTitle(title);

    TovWidgetFrame* frame = m_helper->frame();
    frame->setSizingEnabled(true);
    TovTitleBarWidget* holder = m_helper->titleBarWidget();
    holder->setTargetWindow(frame);
    holder->addMovableWindow(frame);
    m_movingHelper = new TovWidgetMovingHelper(frame);
    m_movingHelper->setTargetWindow(frame);
    m_movingHelper->addMovableWindow(frame);
    frame->setMovingHelper(m_movingHelper);
    m_frameSizingHelper = frame->sizingHelper();

    m_helper->setDefaultSize(QSize(550, 720));
    frame->setProperty("maximized_mainwindow", true);
    holder->setProperty("maximized_titlebarwidget", true);
    holder->titleBar()->setProperty("maximized_titlebar", true);
    m_titleBarMode = 0;
    frame->setWindowIcon(icon);

    if (auto* app = qobject_cast<QtSingleApplication*>(QCoreApplication::instance()))
        connect(app, &QtSingleApplication::messageCmd, this, &TovMainWindow::onMessageReceived);
    // A new skin can change the window's measures without a resize event, so a dialog frame that
    // is showing is laid over the window again.
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::skinChanged, this, &TovMainWindow::updateDlgFrame);
}

TovMainWindow::~TovMainWindow()
{
    // This has to come before the helper is deleted: outerWidget() asks the helper, and without
    // one it would return this window, which is not what restoreLayout() registered.
    if (TovWidgetPosManager::instance()->mainWindow() == outerWidget())
        TovWidgetPosManager::instance()->setMainWindow(nullptr);
    // A menu bar that never went into the window's layout has no parent.
    if (m_menuBar && !m_menuBar->parent())
        delete m_menuBar;
    delete m_helper;
    m_helper = nullptr;
}

QWidget* TovMainWindow::outerWidget() const
{
    return m_helper ? m_helper->outerWidget() : const_cast<TovMainWindow*>(this);
}

void TovMainWindow::showWindow(bool show)
{
    if (show)
        outerWidget()->show();
}

void TovMainWindow::setTitleBarMode(int mode)
{
    m_titleBarMode = mode;
    if (TovTitleBarWidget* holder = m_helper->titleBarWidget())
        holder->titleBar()->setMenuButtonVisible(mode != 0);
}

bool TovMainWindow::restoreLayout()
{
    // closeEvent() reads this mark: a window that restored its layout ends the program when it
    // closes, while another one is just hidden.
    m_layoutRestored = true;
    m_helper->restoreGeometry(true, true, true);
    restoreState(setting(objectName() + "_layout").toByteArray());
    if (centralWidget())
        centralWidget()->setContentsMargins(0, 0, 0, 0);
    // Only the program's main window restores its layout: it becomes the
    // window the others are placed against.
    TovWidgetPosManager::instance()->setMainWindow(outerWidget());
    // Besides building the menus this applies a start skin through initSkinMenu(), unless
    // applyStartSkin() has done so already.
    createMenus();
    // The check waits 120000 ms, two minutes, so that it does not compete with the start. The
    // timer is bound to this window and does not fire into a destroyed one.
    QTimer::singleShot(UpdateCheckDelayMs, this, &TovMainWindow::on_checkUpdate_timeout);
    return true;
}

QFrame* TovMainWindow::createDialogFrame()
{
    // The frame is made once and handed out again on later calls. It is a child of the central
    // widget, so before one is set there is no frame and the caller gets null.
    if (!m_dialogFrame && centralWidget()) {
        m_dialogFrame = new QFrame(centralWidget());
        m_dialogFrame->setObjectName(QStringLiteral("dlgfm"));
        m_dialogFrame->hide();
        m_dialogFrame->installEventFilter(this);
    }
    return m_dialogFrame;
}

void TovMainWindow::updateDlgFrame()
{
    // A hidden frame is skipped and keeps its old geometry until a call finds it visible.
    if (m_dialogFrame && m_dialogFrame->isVisible())
        m_dialogFrame->setGeometry(0, 0, width(), height());
}

// Fixing the size takes three steps: the outer window gets the fixed size, dragging its edges is
// switched off, and the maximize button is taken from the title bar while the mask leaves the
// other buttons as they were.
void TovMainWindow::setWindowFixedSize(int width, int height)
{
    QWidget* outer = outerWidget();
    outer->setFixedSize(width, height);
    if (m_frameSizingHelper)
        m_frameSizingHelper->setEnabled(false);
    if (TovTitleBarWidget* holder = m_helper->titleBarWidget()) {
        TovTitleBar* titleBar = holder->titleBar();
        titleBar->setButtons(titleBar->buttons() & ~Qt::WindowMaximizeButtonHint);
    }
}

QString TovMainWindow::contentMargin() const
{
    return TovWidget::formatMargins(m_contentMargins);
}

void TovMainWindow::setContentMargin(const QString& text)
{
    // Text equal to the current margins ends here, so a skin that writes the same value again
    // causes no new layout. Text that cannot be parsed leaves the layout untouched as well.
    if (text.isEmpty() || text == contentMargin())
        return;
    if (!TovWidget::parseMargins(text, &m_contentMargins))
        return;
    if (centralWidget() && centralWidget()->layout())
        centralWidget()->layout()->setContentsMargins(m_contentMargins.left(), m_contentMargins.top(),
                                                      m_contentMargins.right(), m_contentMargins.bottom());
}

// The border and corner widths belong to the sizing helper's class, not to this window, so setting
// them here changes them for the other windows too.
int TovMainWindow::borderWidth() const
{
    return TovWidgetSizingHelper::borderWidth();
}

void TovMainWindow::setBorderWidth(int width)
{
    TovWidgetSizingHelper::setBorderWidth(width);
}

int TovMainWindow::cornerWidth() const
{
    return TovWidgetSizingHelper::cornerWidth();
}

void TovMainWindow::setCornerWidth(int width)
{
    TovWidgetSizingHelper::setCornerWidth(width);
}

bool TovMainWindow::event(QEvent* event)
{
    // Events can arrive while the helper is still being built and m_helper is not yet assigned, so
    // the helper and its title bar are checked before use.
    TovTitleBarWidget* holder = m_helper ? m_helper->titleBarWidget() : nullptr;
    TovTitleBar* titleBar = holder ? holder->titleBar() : nullptr;
    // The TovWidget types are the program's own and no members of Qt's enum, so the switch works
    // on int. The cases end in break, and the event still goes on to QMainWindow.
    switch (static_cast<int>(event->type())) {
    case TovWidget::OuterActivated:
    case TovWidget::OuterDeactivated:
        if (titleBar)
            titleBar->setActive(static_cast<int>(event->type()) == TovWidget::OuterActivated);
        break;
    case TovWidget::OuterMaximized:
    case TovWidget::OuterFullScreen:
    case TovWidget::OuterNormal:
        if (titleBar) {
            titleBar->updateMaxRestoreButtons(event->type());
            titleBar->refreshButtonStyles();
        }
        break;
    case QEvent::Resize:
        updateDlgFrame();
        if (centralWidget() && holdsThePages())
            VokSheetManager::instance()->resizeSheets(centralWidget()->size());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (m_helper)
            m_helper->handleWindowEvent(event);
        if (m_movingHelper)
            m_movingHelper->filterMouseEvent(event);
        break;
    case QEvent::Move:
        if (m_movingHelper)
            m_movingHelper->onMoveEvent(event);
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

bool TovMainWindow::holdsThePages() const
{
    // The pages live in the program's main window; another window of the
    // program (the update wizard) resizing must not squeeze them to its
    // size. Before a main window is registered every window counts.
    const QWidget* main = Vok::applicationMainWindow();
    return !main || main == this;
}

void TovMainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1)
        on_helptopics();
    // Keys are accepted whether handled or not, so one that nobody used stops here and does not
    // travel on to the parent widget.
    event->accept();
}

void TovMainWindow::changeEvent(QEvent* event)
{
    // The state change of this inner widget is ended here; the title bar follows the outer window
    // through the TovWidget events in event().
    if (event->type() == QEvent::WindowStateChange) {
        event->accept();
        return;
    }
    QWidget::changeEvent(event);
}

void TovMainWindow::closeEvent(QCloseEvent* event)
{
    // Geometry and layout are saved before the quit or hide below. onExit() calls this method
    // directly, so the saving must stay here and not move to code that runs only for a real close
    // event.
    m_helper->saveGeometry(true, true, true, false);
    writeSetting(objectName() + "_layout", saveState());
    event->accept();
    if (m_layoutRestored)
        QCoreApplication::quit();
    else
        outerWidget()->hide();
}

void TovMainWindow::createMenus()
{
    // The menu's entries, and the menu bar a system frame shows it in, are
    // made when first needed: a start's first page shows neither.
    m_settingsMenu = new QMenu(tr("Settings"), this);
    connect(m_settingsMenu, &QMenu::aboutToShow, this, &TovMainWindow::fillSettingsMenu);
    if (TovTitleBarWidget* holder = m_helper->titleBarWidget())
        holder->titleBar()->setMenu(m_settingsMenu);
    m_helper->setMenuBarSource([this] { return frameMenuBar(); });
    initSkinMenu();
}

QMenuBar* TovMainWindow::frameMenuBar()
{
    // The bar is made without a parent; until a layout takes it, the destructor is what frees it.
    // Adding the settings menu does not hand that menu over, so the title bar and the menu bar can
    // show the same one.
    if (!m_menuBar) {
        m_menuBar = new QMenuBar;
        m_menuBar->addMenu(m_settingsMenu);
        m_menuBar->hide();
    }
    return m_menuBar;
}

void TovMainWindow::fillSettingsMenu()
{
    // A menu with entries counts as filled, which makes repeated calls from aboutToShow and the
    // getters harmless. Nothing else may add an entry first, or the standard ones would never be
    // made.
    if (!m_settingsMenu || !m_settingsMenu->isEmpty())
        return;
    // In the Japanese edition no skin menu is made, so skinMenu() has none to return and
    // fillSkinMenu() leaves early.
    if (!isJapaneseEdition()) {
        m_skinMenu = new QMenu(tr("Skin"), m_settingsMenu);
        m_skinMenu->setObjectName(QStringLiteral("skinMenu"));
        m_settingsMenu->addMenu(m_skinMenu);
        connect(m_skinMenu, &QMenu::aboutToShow, this, &TovMainWindow::on_menuSkinAboutToShow);
    }
    createFontMenu();
    m_settingsMenu->addMenu(m_fontMenu);
    m_settingsMenu->addSeparator();

    m_helpMenu = new QMenu(tr("Help"), m_settingsMenu);
    // The program's window brings its own help page (its on_helptopics());
    // the base has none.
    connect(m_helpMenu->addAction(tr("Learn Help")), &QAction::triggered, this, &TovMainWindow::on_helptopics);
    connect(m_helpMenu->addAction(tr("Official Website")), &QAction::triggered, this,
            &TovMainWindow::on_openServer);
    connect(m_helpMenu->addAction(tr("About")), &QAction::triggered, this, &TovMainWindow::about);
    m_settingsMenu->addMenu(m_helpMenu);

    m_settingsMenu->addSeparator();
    m_exitAction = m_settingsMenu->addAction(tr("Exit"));
    connect(m_exitAction, &QAction::triggered, this, &TovMainWindow::onExit);
    // The menu may be filled while a dialog is already up. The frame's show event came before
    // these entries existed, so their state is set here once more.
    letMenuWaitForDialogs();
}

void TovMainWindow::letMenuWaitForDialogs()
{
    if (!m_settingsMenu)
        return;
    // isHidden() tells whether the frame itself was hidden. isVisible() would also be false while
    // the window around it is out of sight, and the entries would come alive under a waiting
    // dialog. Exit stays enabled so that the program can still be ended.
    const bool waiting = m_dialogFrame && !m_dialogFrame->isHidden();
    const QList<QAction*> actions = m_settingsMenu->actions();
    for (QAction* action : actions) {
        if (action != m_exitAction)
            action->setEnabled(!waiting);
    }
}

bool TovMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Sent for every show and hide of the frame, also while the window
    // itself is out of sight.
    if (watched == m_dialogFrame && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        letMenuWaitForDialogs();
    return QMainWindow::eventFilter(watched, event);
}

QMenu* TovMainWindow::settingsMenu() const
{
    // The getters promise entries, not an empty menu, so they fill it first even if the user has
    // never opened it.
    const_cast<TovMainWindow*>(this)->fillSettingsMenu();
    return m_settingsMenu;
}

QMenu* TovMainWindow::skinMenu() const
{
    const_cast<TovMainWindow*>(this)->fillSettingsMenu();
    return m_skinMenu;
}

TovMenuEx* TovMainWindow::fontMenu() const
{
    const_cast<TovMainWindow*>(this)->fillSettingsMenu();
    return m_fontMenu;
}

QMenu* TovMainWindow::helpMenu() const
{
    const_cast<TovMainWindow*>(this)->fillSettingsMenu();
    return m_helpMenu;
}

QActionGroup* TovMainWindow::fontSizeActionGroup() const
{
    // The group exists from the constructor on, but its actions are made with the font menu, so
    // that has to be filled before the group is of use.
    const_cast<TovMainWindow*>(this)->fillSettingsMenu();
    return m_fontSizeGroup;
}

void TovMainWindow::createFontMenu()
{
    if (!m_fontMenu) {
        m_fontMenu = new TovMenuEx(tr("Font"), this);
        connect(m_fontMenu, &QMenu::aboutToShow, this, &TovMainWindow::on_menuSkinFontFamilyAboutToShow);
        // The slots for recent fonts are made once, empty and hidden.
        // on_menuSkinFontFamilyAboutToShow() gives them text and data and shows as many as there
        // are recent families.
        for (int i = 0; i < MaxRecentFamilies; ++i) {
            QAction* recent = m_fontMenu->addAction(QString());
            recent->setCheckable(true);
            recent->setVisible(false);
            connect(recent, &QAction::triggered, this, &TovMainWindow::on_chooseSkinRecentFontFamily);
            m_recentFamilyActions << recent;
        }
        m_recentSeparator = m_fontMenu->addSeparator();
        connect(m_fontMenu->addAction(tr("Choose Font...")), &QAction::triggered, this,
                &TovMainWindow::on_chooseSkinFontFamily);
        connect(m_fontMenu->addAction(tr("Restore Default")), &QAction::triggered, this,
                &TovMainWindow::on_restoreSkinFontFamily);
    }
    m_fontMenu->addSeparator();
    // The size entries are made anew on each call. Deleting an action also takes it out of the
    // group and the menu, and actions() returns a copy of the list, so the deletion does not
    // disturb the loop.
    qDeleteAll(m_fontSizeGroup->actions());
    const bool japanese = isJapaneseEdition();
    const QList<QPair<QString, int>> sizes = {
        {tr("Extra Large"), 1}, {tr("Large"), 2}, {tr("Normal"), 3}, {tr("Samll"), 4}, {tr("Extra Small"), 5},
    };
    for (const auto& size : sizes) {
        // Levels 1 and 5 are left out here, so the Japanese edition offers 2, 3 and 4.
        if (japanese && (size.second == 1 || size.second == 5))
            continue;
        QAction* action = m_fontMenu->addAction(size.first);
        action->setCheckable(true);
        action->setData(size.second);
        m_fontSizeGroup->addAction(action);
        connect(action, &QAction::triggered, this, &TovMainWindow::on_changeSkinFontSizeLevel);
    }
}

void TovMainWindow::on_menuSkinFontFamilyAboutToShow()
{
    const TovSkin* skin = TovSkinItemModel::instance()->currentSkin();
    const QString family = skin ? skin->currentFontFamily() : QString();
    // With two recent families shown is 2: slots 0 and 1 get a name, slots 2 to 4 are hidden, and
    // the separator shows. With none, the slots and the separator are all hidden.
    const int shown = qMin(MaxRecentFamilies, m_recentFamilies.size());
    for (int i = 0; i < m_recentFamilyActions.size(); ++i) {
        QAction* action = m_recentFamilyActions.at(i);
        if (i < shown) {
            action->setText(m_recentFamilies.at(i));
            // The handler reads the family from the data, not from the text, so both have to be
            // set.
            action->setData(m_recentFamilies.at(i));
            action->setVisible(true);
            action->setChecked(m_recentFamilies.at(i) == family);
        } else {
            action->setVisible(false);
        }
    }
    // Level 0 stands for no skin and matches no entry, as their levels run from 1 to 5.
    // setChecked() does not emit triggered, so marking an entry here does not switch the font.
    const int level = skin ? skin->fontSizeLevel() : 0;
    const QList<QAction*> sizeActions = m_fontSizeGroup->actions();
    for (QAction* action : sizeActions) {
        if (action->data().toInt() == level)
            action->setChecked(true);
    }
    if (m_recentSeparator)
        m_recentSeparator->setVisible(shown >= 1);
}

// A family that is not null is applied and the level ignored; null means that the level is
// applied. An empty family is still a family, so callers pass null, not an empty string, to change
// the size.
void TovMainWindow::applyFontOption(const QString* family, int level)
{
    TovSkinItemModel* skins = TovSkinItemModel::instance();
    const TovSkin* skin = skins->currentSkin();
    if (!skin)
        return;
    // The option is written into a copy of the current skin's name, and setting that name as the
    // current skin brings it into effect.
    QString name = skin->name();
    if (family)
        TovSkin::setFontFamilyOption(name, *family);
    else
        TovSkin::setFontSizeLevelOption(name, level);
    skins->setCurrentSkin(name);
}

void TovMainWindow::on_changeSkinFontSizeLevel()
{
    // The level comes from the action that sent the signal; called directly, without a sender, the
    // slot changes nothing.
    const auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const int level = action->data().toInt();
    writeSetting(QStringLiteral("last_font_size"), level);
    applyFontOption(nullptr, level);
    // This comes after the skin switch, so that listeners who measure again find the new size in
    // place.
    TovSkinItemModel::instance()->notifyFontSizeChanged();
}

void TovMainWindow::on_changeSkinFontFamily()
{
    const auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QString family = action->data().toString();
    writeSetting(QStringLiteral("last_font_family"), family);
    applyFontOption(&family, 0);
}

void TovMainWindow::on_chooseSkinRecentFontFamily()
{
    // This is a plain call inside the slot, so sender() in there still returns the recent font's
    // action.
    on_changeSkinFontFamily();
}

void TovMainWindow::on_chooseSkinFontFamily()
{
    const TovSkin* skin = TovSkinItemModel::instance()->currentSkin();
    QString family = skin ? skin->currentFontFamily() : QString();
    if (!VokFrameworkHost::get().chooseFontFamily(&family, this))
        return;
    // Removing before prepending moves a known family to the front instead of listing it twice.
    // From A, B, C, D, E, choosing C gives C, A, B, D, E, and choosing F gives F, A, B, C, D.
    m_recentFamilies.removeAll(family);
    m_recentFamilies.prepend(family);
    while (m_recentFamilies.size() > MaxRecentFamilies)
        m_recentFamilies.removeLast();
    writeSetting(QStringLiteral("last_font_family"), family);
    applyFontOption(&family, 0);
}

void TovMainWindow::on_restoreSkinFontFamily()
{
    // Level 3 is the "Normal" entry of the size menu. The skin is then set again by its path, with
    // no font option added.
    writeSetting(QStringLiteral("last_font_size"), 3);
    writeSetting(QStringLiteral("last_font_family"), QString());
    TovSkinItemModel* skins = TovSkinItemModel::instance();
    if (const TovSkin* skin = skins->currentSkin())
        skins->setCurrentSkin(skin->path());
}

int TovMainWindow::randomSkinIndex()
{
    // The last skin (the native one) is never drawn; with a single skin there
    // is nothing to draw from.
    const int count = TovSkinItemModel::instance()->rowCount();
    if (count <= 1)
        return 0;
    QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    // bounded() leaves out its upper end: with 5 skins it draws from 0 to 3, and row 4 is never
    // drawn. For an empty list the method returns 0, a row that does not exist, so callers check
    // the count or the skin.
    return random.bounded(count - 1);
}

int TovMainWindow::s_startSkinRow = NoStartSkin;

int TovMainWindow::applyStartSkin()
{
    // The row is kept for initSkinMenu(), which chooses a skin itself only when it finds
    // NoStartSkin here. A failed attempt is stored too.
    s_startSkinRow = chooseAndApplySkin();
    return s_startSkinRow;
}

int TovMainWindow::chooseAndApplySkin()
{
    if (isJapaneseEdition())
        return applySkinAt(0) ? 0 : FailedSkin;
    TovSkinItemModel* skins = TovSkinItemModel::instance();
    // A first start (nothing stored yet) takes the first skin; later starts
    // draw one, unless the user chose a skin of their own.
    const bool randomized = setting(QStringLiteral("skin_randomized"), RandomSkinByDefault).toBool();
    QString path;
    // Below version 3 the stored skin is not read, so path stays empty and the first skin is
    // taken. From then on a stored name, when skins are randomized, only shows that there was an
    // earlier start; the draw replaces it.
    if (setting(QStringLiteral("skin_version"), 0).toInt() < 3)
        writeSetting(QStringLiteral("skin_version"), 3);
    else
        path = setting(QStringLiteral("last_skin")).toString();
    const int count = skins->rowCount();
    if (count == 0)
        return FailedSkin;
    if (randomized) {
        const int index = path.isEmpty() ? 0 : randomSkinIndex();
        path = skins->skinAt(index)->dirName();
    }
    if (path.isEmpty())
        path = skins->skinAt(0)->dirName();
    // Only a listed skin is applied, so no name reaches a folder outside the
    // skins. A name that is none of them (a skin removed, a setting edited
    // by hand) gives way to the first skin, the default one, whose switch
    // writes its name back: left without a skin, every page would be
    // unstyled and the title bar without its menu.
    int chosen = 0;
    for (int i = 0; i < count; ++i) {
        const TovSkin* skin = skins->skinAt(i);
        // The name may be a full path or just the folder. The slash makes it match a whole folder
        // name: "blue" finds "skins/blue" but not "skins/darkblue".
        if (skin->path() == path || skin->path().endsWith("/" + path)) {
            chosen = i;
            break;
        }
    }
    if (applySkinAt(chosen))
        return chosen;
    writeDebugFailure("tovmainwindow", __LINE__, "TovMainWindow::initSkinMenu");
    return FailedSkin;
}

void TovMainWindow::initSkinMenu()
{
    // The skin chosen before this window was built is the one of this
    // start; without one, it is chosen now.
    if (s_startSkinRow == NoStartSkin)
        chooseAndApplySkin();
    // The choice made ahead is used up by one window; a later one that builds its menus chooses
    // again.
    s_startSkinRow = NoStartSkin;
    // The entries wait for the menu's first opening: each skin's name is
    // read from its files, which the first page does not need.
    if (m_skinMenu)
        m_skinMenu->clear();
    qDeleteAll(m_skinGroup->actions());
    m_skinMenuFilled = false;
}

void TovMainWindow::fillSkinMenu()
{
    m_skinMenuFilled = true;
    TovSkinItemModel* skins = TovSkinItemModel::instance();
    const int count = skins->rowCount();
    if (count == 0 || !m_skinMenu)
        return;
    // The random entry goes first and carries empty data, which changeSkin() takes as the wish for
    // a random skin. The skins follow in row order, so an action's place in the group is its row
    // plus one; currentSkinMenuIndex() counts on this. The separator is not in the group and does
    // not shift it.
    QAction* random = m_skinMenu->addAction(tr("randomized skin"));
    random->setCheckable(true);
    random->setData(QString());
    m_skinGroup->addAction(random);
    connect(random, &QAction::triggered, this, &TovMainWindow::on_changeSkin);
    m_skinMenu->addSeparator();

    for (int i = 0; i < count; ++i) {
        TovSkin* skin = skins->skinAt(i);
        QAction* action = m_skinMenu->addAction(skin->displayName(QStringLiteral("zh_CN")));
        action->setData(skin->path());
        action->setCheckable(true);
        m_skinGroup->addAction(action);
        connect(action, &QAction::triggered, this, &TovMainWindow::on_changeSkin);
    }
}

bool TovMainWindow::applySkinAt(int index)
{
    const TovSkin* skin = TovSkinItemModel::instance()->skinAt(index);
    if (!skin)
        return false;
    return applySkinPath(skin->path());
}

bool TovMainWindow::applySkinPath(const QString& path)
{
    if (VokPref* pref = Vok::settings())
        pref->setCurrentSkin(path);
    // The settings were given the plain path above. The font options go into this copy, as the two
    // setters write into the string they get.
    QString name = path;
    TovSkin::setFontSizeLevelOption(name, setting(QStringLiteral("last_font_size")).toInt());
    TovSkin::setFontFamilyOption(name, setting(QStringLiteral("last_font_family")).toString());
    return TovSkinItemModel::instance()->setCurrentSkin(name);
}

void TovMainWindow::on_changeSkin()
{
    const auto* action = qobject_cast<QAction*>(sender());
    // Without a sending action the path is empty, which means a random skin.
    changeSkin(action ? action->data().toString() : QString());
    emit skinIndexChanged(currentSkinMenuIndex());
}

void TovMainWindow::changeSkin(const QString& path)
{
    TovSkinItemModel* skins = TovSkinItemModel::instance();
    const bool randomized = path.isEmpty();
    QString chosen = path;
    if (randomized) {
        const TovSkin* skin = skins->skinAt(randomSkinIndex());
        // With no skins at all the drawn row 0 gives null, and the method leaves before it has
        // changed a setting.
        if (!skin)
            return;
        chosen = skin->path();
    }
    const TovSkin* current = skins->currentSkin();
    QString name = chosen;
    // The font size and family in use are carried over to the new skin. They must be read before
    // setCurrentSkin(), after which the current skin is another one.
    if (current) {
        TovSkin::setFontSizeLevelOption(name, current->option(QStringLiteral("font_size_level")).toInt());
        TovSkin::setFontFamilyOption(name, current->option(QStringLiteral("font_family")));
    }
    skins->setCurrentSkin(name);
    // The skin is asked for again after the switch, so the stored font values are those of the
    // skin now in use, not those requested.
    if (const TovSkin* selected = skins->currentSkin()) {
        writeSetting(QStringLiteral("last_font_size"), selected->fontSizeLevel());
        writeSetting(QStringLiteral("last_font_family"), selected->option(QStringLiteral("font_family")));
    }
    writeSetting(QStringLiteral("skin_randomized"), randomized);
}

int TovMainWindow::currentSkinMenuIndex() const
{
    if (setting(QStringLiteral("skin_randomized"), RandomSkinByDefault).toBool())
        return 0;
    const TovSkinItemModel* skins = TovSkinItemModel::instance();
    const int row = skins->rowOf(skins->currentSkin());
    // Row 2 is entry 3, because the random entry takes place 0. A current skin that is not in the
    // list has row -1 and falls back to entry 0.
    return row < 0 ? 0 : row + 1;
}

void TovMainWindow::on_menuSkinAboutToShow()
{
    if (!m_skinMenuFilled)
        fillSkinMenu();
    const QList<QAction*> actions = m_skinGroup->actions();
    const int index = currentSkinMenuIndex();
    // Checking one action unchecks the rest, since the group is exclusive. When no skins were
    // listed the group is empty and the range check skips this.
    if (index >= 0 && index < actions.size())
        actions.at(index)->setChecked(true);
}

VokUpdateRequest TovMainWindow::updateRequest(bool interactive) const
{
    VokUpdateRequest request;
    // Without settings the request carries no key, version or address, only the interactive mark.
    if (const VokPref* pref = Vok::settings()) {
        request.appKey = pref->iniAppKey();
        request.appVersion = pref->appVersion();
        request.updateUrl = pref->updateUrl();
    }
    if (VokPref* pref = Vok::settings())
        request.appName = pref->appName();
    request.interactive = interactive;
    return request;
}

void TovMainWindow::runUpdateCheck(bool interactive)
{
    // The host gets the window of the previous check and returns the one to remember for the next.
    m_updateWindow = VokFrameworkHost::get().checkForUpdates(m_updateWindow, updateRequest(interactive));
}

void TovMainWindow::on_checkUpdate_timeout()
{
    if (!setting(QStringLiteral("auto_check_update_enable"), true).toBool())
        return;
    const QDate last = QDate::fromString(setting(QStringLiteral("auto_check_update_last")).toString(),
                                         QStringLiteral("yyyy-MM-dd"));
    const QDate today = QDate::currentDate();
    // With an interval of 1, a check made today gives 0 < 1 and ends here, while one made
    // yesterday gives 1 < 1 and goes on. A date that is missing or unreadable is not valid and
    // does not hold the check back.
    if (last.isValid() && last.daysTo(today) < setting(QStringLiteral("auto_check_update_interval"), 1).toInt())
        return;
    if (setting(QStringLiteral("update_enable"), true).toBool())
        runUpdateCheck(false);
    // The day is stored without a look at the check's result, so the next automatic one waits for
    // the interval either way.
    writeSetting(QStringLiteral("auto_check_update_last"), today.toString(QStringLiteral("yyyy-MM-dd")));
}

void TovMainWindow::on_helpCheckUpdate()
{
    // A check the user asks for passes by the switches and the interval, and leaves the stored day
    // as it is.
    runUpdateCheck(true);
}

void TovMainWindow::on_timer_adjustSizeV2()
{
    outerWidget()->adjustSize();
}

void TovMainWindow::onExit()
{
    QCloseEvent event;
    // Calling the handler directly gives Exit the same steps as closing the window: the layout is
    // saved, then the program quits or the window hides.
    closeEvent(&event);
}

void TovMainWindow::on_fileExit()
{
    QCoreApplication::quit();
}

void TovMainWindow::on_openServer()
{
    if (const VokPref* pref = Vok::settings())
        Vok::openOutside(QUrl(pref->productSiteUrl()));
}

// The helper's uiStateDue signal ends here; the base has no state to refresh.
void TovMainWindow::updateUiState()
{
}

void TovMainWindow::on_helpAbout()
{
}

void TovMainWindow::on_titlebar_menu_aboutToShow()
{
}

// Both F1 and the Learn Help entry lead here.
void TovMainWindow::on_helptopics()
{
}

void TovMainWindow::on_helpsupport()
{
}

void TovMainWindow::on_helpReadme()
{
}

// Messages that QtSingleApplication reports through messageCmd arrive here, and the base drops
// them.
void TovMainWindow::onMessageReceived(const QString& /*message*/)
{
}
