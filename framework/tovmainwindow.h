#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>

class QAction;
class QActionGroup;
class QFrame;
class QMenu;
class QMenuBar;
class TovMenuEx;
class TovWidgetHelper;
class TovWidgetMovingHelper;
class TovWidgetSizingHelper;
struct VokUpdateRequest;

// The base of the program's top-level windows: a frameless outer frame with
// the skinned title bar, geometry and layout kept across runs, the Settings
// menu (Skin, Font, Help, Exit) behind the title bar's menu button, skin and
// font switching, and the automatic update check two minutes after start.
class TovMainWindow : public QMainWindow
{
    Q_OBJECT
    Q_PROPERTY(QString contentMargin READ contentMargin WRITE setContentMargin)
    Q_PROPERTY(int borderWidth READ borderWidth WRITE setBorderWidth)
    Q_PROPERTY(int cornerWidth READ cornerWidth WRITE setCornerWidth)
public:
    explicit TovMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TovMainWindow() override;

    TovWidgetHelper* helper() const { return m_helper; }
    QWidget* outerWidget() const;
    void showWindow(bool show);
    void setTitleBarMode(int mode);
    int titleBarMode() const { return m_titleBarMode; }
    bool restoreLayout();
    bool isLayoutRestored() const { return m_layoutRestored; }
    QFrame* createDialogFrame();
    QFrame* dialogFrame() const { return m_dialogFrame; }
    void changeSkin(const QString& path);
    static bool applySkinAt(int index);
    // Chooses and applies the skin of this start (the stored one, or one
    // drawn at random) before the program's main window is built: applied
    // afterwards, the style sheet polishes every widget of the window a
    // second time and its frame is switched once more. The next window's
    // skin menu then checks this skin instead of choosing again. The row of
    // the skin, or a negative number when none was applied.
    static int applyStartSkin();
    int currentSkinMenuIndex() const;
    // Fixes the outer window's size (content and title bar together).
    void setWindowFixedSize(int width, int height);

    // The menus below the title bar's menu button; asked for, their entries
    // are made (else when the menu first opens).
    QMenu* settingsMenu() const;
    QMenu* skinMenu() const;
    TovMenuEx* fontMenu() const;
    QMenu* helpMenu() const;
    QActionGroup* skinActionGroup() const { return m_skinGroup; }
    QActionGroup* fontSizeActionGroup() const;
    QStringList recentFontFamilies() const { return m_recentFamilies; }
    QWidget* updateWindow() const { return m_updateWindow; }

    QString contentMargin() const;
    void setContentMargin(const QString& text);
    int borderWidth() const;
    void setBorderWidth(int width);
    int cornerWidth() const;
    void setCornerWidth(int width);

signals:
    void skinIndexChanged(int index);
    void about();
    void endResizing();

public slots:
    void updateDlgFrame();
    virtual void updateUiState();
    virtual void on_fileExit();
    virtual void on_helpCheckUpdate();
    virtual void on_helpAbout();
    virtual void on_titlebar_menu_aboutToShow();
    virtual void on_helptopics();
    virtual void on_helpsupport();
    virtual void on_helpReadme();
    void on_checkUpdate_timeout();
    void on_timer_adjustSizeV2();
    void onExit();
    void on_changeSkin();
    void on_menuSkinAboutToShow();
    void on_changeSkinFontSizeLevel();
    void on_changeSkinFontFamily();
    void on_chooseSkinFontFamily();
    void on_chooseSkinRecentFontFamily();
    void on_restoreSkinFontFamily();
    void on_menuSkinFontFamilyAboutToShow();
    void on_openServer();
    // The single-instance message of a second start; the program's window answers it.
    virtual void onMessageReceived(const QString& message);

protected:
    virtual void createMenus();
    void fillSettingsMenu();
    void initSkinMenu();
    // The skin menu's entries, made when the menu first opens.
    void fillSkinMenu();
    void createFontMenu();
    bool event(QEvent* event) override;
    // Whether this window is the one whose resizing resizes the page stack.
    bool holdsThePages() const;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Hears the dialog frame come and go (see letMenuWaitForDialogs).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // While a dialog holds the page area (the dialog frame is up), the
    // Settings menu's entries wait: each would act on the page behind the
    // question (the help page in place of the learn page under "end the
    // session?"). Exit stays: it ends the waiting dialog as its close would,
    // then the program.
    void letMenuWaitForDialogs();
    VokUpdateRequest updateRequest(bool interactive) const;
    void runUpdateCheck(bool interactive);
    // The menu bar a system frame shows the settings menu in, made on first use.
    QMenuBar* frameMenuBar();
    void applyFontOption(const QString* family, int level);
    static int randomSkinIndex();
    static int chooseAndApplySkin();
    static bool applySkinPath(const QString& path);

    static constexpr int NoStartSkin = -1;
    static constexpr int FailedSkin = -2;
    static int s_startSkinRow;

    TovWidgetHelper* m_helper = nullptr;
    TovWidgetMovingHelper* m_movingHelper = nullptr;
    TovWidgetSizingHelper* m_frameSizingHelper = nullptr;
    int m_titleBarMode = 0;
    QPointer<QWidget> m_updateWindow;
    bool m_layoutRestored = false;
    QRect m_contentMargins{QPoint(0, 0), QPoint(0, 0)};
    QPointer<QFrame> m_dialogFrame;
    QStringList m_recentFamilies;
    QList<QAction*> m_recentFamilyActions;
    QAction* m_recentSeparator = nullptr;
    QActionGroup* m_fontSizeGroup = nullptr;
    QActionGroup* m_skinGroup = nullptr;
    QMenu* m_skinMenu = nullptr;
    bool m_skinMenuFilled = false;
    TovMenuEx* m_fontMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_settingsMenu = nullptr;
    QAction* m_exitAction = nullptr;
    QPointer<QMenuBar> m_menuBar;
};
