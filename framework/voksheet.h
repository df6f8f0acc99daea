#pragma once

#include <QFrame>

class QAction;
class QGridLayout;
class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;
class QToolBar;
class QVBoxLayout;

// A page of the main window: a top bar with back button, title and home
// button, a centre area for the page's widgets and a tool bar at the bottom.
// Pages stack themselves on the page stack by being shown.
class VokSheet : public QFrame
{
    Q_OBJECT
public:
    explicit VokSheet(QWidget* parent = nullptr);
    ~VokSheet() override;

    virtual bool canClose();
    virtual void closeSheet();
    virtual void userHide();

    void setTitle(const QString& title);
    QString title() const;
    void setBackButtonText(const QString& text);
    void setBackButtonToolTip(const QString& toolTip);
    void setTopbarVisible(bool visible);
    void setToolbarVisible(bool visible);
    QAction* addToolbarWidget(QWidget* widget);
    QAction* addToolbarAction(const QString& text, const QString& objectName, bool checkable = false);
    // expanding: a blank that takes the free room; else a frame named
    // "toolbarSpacer" that the skin draws as a separator.
    void addToolbarSpacer(bool expanding = true);
    void addCenterWidget(QWidget* widget);
    // The parent of the page's content: content made with it as its parent
    // is styled once; a widget moved into it after it is made is styled
    // again, with all its children.
    QWidget* centerParent() const;
    void addLayout(QLayout* layout);
    void insertCenterWidget(QWidget* widget);
    // Puts the centre into a scroll area named "centerScroll": where the
    // page is smaller than its content needs (a small screen, a large scale)
    // the centre scrolls instead of squeezing its widgets over each other;
    // where it fits, the page looks and lays out as before.
    void setCenterScrollable();
    QScrollArea* centerScrollArea() const { return m_centerScroll; }

    void setBackButtonVisible(bool visible);
    void setHomeButtonVisible(bool visible);

    bool fixedBackText() const { return m_fixedBackText; }
    void setFixedBackText(bool fixed) { m_fixedBackText = fixed; }
    // The top bar and the tool bar are made when the page is first polished
    // while they are to show, or when asked for here: the pages that hide
    // them (the home and login pages among them) never make them.
    QPushButton* backButtonWidget() const;
    QPushButton* homeButtonWidget() const;
    QLabel* titleWidget() const;
    QToolBar* toolBarWidget() const;

signals:
    void goBack(VokSheet* sheet);
    void exitNotify(bool exit);
    void signalShowEvent(VokSheet* sheet);
    void signalHideEvent(VokSheet* sheet);

public slots:
    virtual void slotBackButtonClicked();
    virtual void slotHomeButtonClicked();
    virtual void onMsgClicked(int button);

protected:
    // A page whose tool bar is a class of its own hands it over here; the
    // sheet takes it as its tool bar, named "toolbar" like every other.
    VokSheet(QWidget* parent, QToolBar* ownToolBar);

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    QVBoxLayout* pageLayout = nullptr;
    QFrame* centerFrame = nullptr;
    QGridLayout* centerGrid = nullptr;
    bool m_fixedBackText = true;

private:
    void makeTopBar();
    void makeToolBar();
    QWidget* centre() const;

    QFrame* m_topBar = nullptr;
    QPushButton* m_backButton = nullptr;
    QPushButton* m_homeButton = nullptr;
    QLabel* m_titleLabel = nullptr;
    QToolBar* m_toolBar = nullptr;
    bool m_topBarShown = true;
    bool m_toolBarShown = true;
    bool m_backShown = true;
    bool m_homeShown = true;
    QString m_title;
    QString m_backText;
    QString m_backToolTip;
    QFrame* m_centerContainer = nullptr;
    QFrame* m_centerMain = nullptr;
    QScrollArea* m_centerScroll = nullptr;
};
