#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QMenu;
class QToolButton;

// An icon, a title and a drop-down arrow that open a menu; the skin styles it
// by the object names "menuButton", "menuIcon", "menuTitle" and "menuDropBtn"
// and the properties "hover" and "skipPopup".
class TovMenuButton : public QFrame
{
    Q_OBJECT
public:
    TovMenuButton(bool arrowFirst, const QString& title, QWidget* parent = nullptr);

    void setMenu(QMenu* menu);
    QMenu* menu() const;
    void setTitle(const QString& title);
    QString title() const;
    QLabel* iconLabel() const { return m_iconLabel; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QToolButton* dropButton() const { return m_dropButton; }

public slots:
    void onDropMenu();
    void onMenuAboutToHide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_iconLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QToolButton* m_dropButton = nullptr;
    QPointer<QMenu> m_menu;
    bool m_arrowFirst = false;
};
