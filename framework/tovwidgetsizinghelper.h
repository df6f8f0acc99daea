#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include "tovmousedraghelper.h"

class QEvent;
class QMouseEvent;
class QTimer;
class QWidget;

// Resizes a frameless window by its borders: classifies the cursor into one of
// eight border regions of the cursor widget, shows the matching resize cursor
// and resizes the window on a left-button drag.
class TovWidgetSizingHelper : public TovMouseDragHelper
{
    Q_OBJECT
public:
    enum Region {
        NoRegion = 0,
        Top = 1,
        Bottom = 2,
        Left = 3,
        Right = 4,
        TopLeft = 5,
        TopRight = 6,
        BottomLeft = 7,
        BottomRight = 8,
    };

    TovWidgetSizingHelper(QWidget* cursorWidget, QWidget* window);
    ~TovWidgetSizingHelper() override;

    void setWindow(QWidget* window);
    QWidget* window() const { return m_window; }
    QWidget* cursorWidget() const { return m_cursorWidget; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void setRegionFromSizingEdge(int edge);
    int region() const { return m_region; }
    bool isPressed() const { return m_pressed; }
    bool isResizing() const { return m_resizing; }
    QSize margin() const { return m_margin; }
    bool isRubberBand() const { return m_rubberBand; }

    // The region of a point in the cursor widget's coordinates.
    int regionAt(const QPoint& pos) const;
    static Qt::CursorShape cursorShape(int region);

    static int borderWidth();
    static void setBorderWidth(int width);
    static int cornerWidth();
    static void setCornerWidth(int width);

    bool filterMouseEvent(QEvent* event) override;
    void onMousePress(QMouseEvent* event) override;
    void onMouseRelease(QMouseEvent* event) override;
    void onMouseMove(QMouseEvent* event) override;

public slots:
    void updateMouseCursor();

private:
    bool windowMayResize() const;
    void resizeFor(const QPoint& globalPos);
    bool withinLimits(int width, int height) const;

    QPointer<QWidget> m_cursorWidget;
    QPointer<QWidget> m_window;
    bool m_enabled = false;
    bool m_pressed = false;
    bool m_resizing = false;
    int m_region = NoRegion;
    int m_previousRegion = NoRegion;
    QPoint m_pressPos;
    QRect m_pressFrameRect;
    QSize m_margin{0, 0};
    QTimer* m_cursorTimer = nullptr;
    bool m_rubberBand = false;
};
