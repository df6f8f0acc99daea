#pragma once

#include <QFrame>

#include "voksingleton.h"

class QLabel;
class QPropertyAnimation;

// A short notice that slides in from the right edge of the main window's
// central area and out again; its object name picks the skin's icon.
class TovTipWidget : public QFrame, public VokSingleton<TovTipWidget>
{
    Q_OBJECT
    friend class VokSingleton<TovTipWidget>;
public:
    void showTip(const QString& title, const QString& objectName);
    QLabel* iconLabel() const { return m_iconLabel; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QPropertyAnimation* animation() const { return m_animation; }

    static constexpr int DurationMs = 3000;
    // The gap the tip keeps from the area's right edge while it shows: flush
    // against it, its rounded corners and border were cut by the window's
    // edge.
    static constexpr int EdgeMargin = 12;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopWatching();

    // Made over the main window's central area when there is one.
    static TovTipWidget* createInstance();
    explicit TovTipWidget(QWidget* parent = nullptr);

    QLabel* m_iconLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QPropertyAnimation* m_animation = nullptr;
    // Set while the tip watches the program's clicks to end itself.
    bool m_watching = false;
};
