#pragma once

#include <QPointer>

#include "tovwidget.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

// The skinned title bar of a frameless window: application icon, elided
// title, an optional menu button, and the minimise, maximise, restore and
// close buttons; it double-clicks and right-clicks like a system caption.
class TovTitleBar : public TovWidget
{
    Q_OBJECT
public:
    explicit TovTitleBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setButtons(Qt::WindowFlags flags);
    Qt::WindowFlags buttons() const { return m_buttonFlags; }
    void updateMaxRestoreButtons(int stateCode);
    void refreshButtonStyles();
    void setMenuButtonVisible(bool visible);
    void setMenu(QMenu* menu);
    void setIconEnabled(bool enabled);
    bool isIconEnabled() const { return m_iconShown; }
    QToolButton* closeButton() const { return m_closeButton; }
    QToolButton* minButton() const { return m_minButton; }
    QToolButton* maxButton() const { return m_maxButton; }
    QToolButton* restoreButton() const { return m_restoreButton; }
    QToolButton* menuButton() const { return m_menuButton; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* iconLabel() const { return m_iconLabel; }
    void setCloseButtonVisible(bool visible);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void relayout();
    void showSystemMenu(const QPoint& globalPos);
    // The system menu of the target window with its items enabled for the
    // window's state; the caller owns it.
    QMenu* createSystemMenu();
    QSize sizeHint() const override;

    // How long a click on the icon waits for a second click before the
    // system menu opens.
    static constexpr int IconClickDelayMs = 300;

public slots:
    void updateUiState() override;
    void retranslate() override;
    void on_time_dbclick();
    void minClicked();
    void maxClicked();
    void restoreClicked();
    void closeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* target() const;
    void elideTitle();

    QHBoxLayout* m_mainLayout = nullptr;
    QHBoxLayout* m_buttonLayout = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    QToolButton* m_menuButton = nullptr;
    QToolButton* m_bugButton = nullptr;
    QFrame* m_separator = nullptr;
    QToolButton* m_minButton = nullptr;
    QToolButton* m_maxButton = nullptr;
    QToolButton* m_restoreButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    Qt::WindowFlags m_buttonFlags;
    bool m_iconShown = true;
    QString m_title;
    int m_iconClickPending = 0;
    bool m_active = false;
};
