#pragma once

#include "tovwidget.h"

class TovTitleBar;

// Holds a window's title bar; the window helper puts it at the top of the
// window's layout.
class TovTitleBarWidget : public TovWidget
{
    Q_OBJECT
public:
    explicit TovTitleBarWidget(QWidget* parent = nullptr);

    TovTitleBar* titleBar() const { return m_titleBar; }
    void setTitle(const QString& title);
    void setIconEnabled(bool enabled);
    void relayout();

    void setTargetWindow(QWidget* window) override;
    void addMovableWindow(QWidget* window) override;
    void setSizingWindow(QWidget* window) override;
    void setMovingFlag(bool flag) override;
    void setSizingEnabled(bool enabled) override;

protected:
    bool event(QEvent* event) override;

private:
    TovTitleBar* m_titleBar = nullptr;
};
