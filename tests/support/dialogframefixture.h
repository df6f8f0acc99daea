#pragma once

#include <QRect>
#include <QWidget>
#include <QtTest>

#include "tovmainwindow.h"
#include "vokapplication.h"

namespace VokTest {

// A framework window registered as the program's main window, shown, with
// its dialog frame made: where the skin puts a dialog that has a parent, and
// where closing the dialog hides the frame before the dialog hears of it.
class WindowWithDialogFrame
{
public:
    explicit WindowWithDialogFrame(const QRect& geometry = QRect(0, 0, 800, 600))
    {
        m_window.setCentralWidget(new QWidget);
        VokApplication::instance()->setMainWindow(&m_window);
        m_window.outerWidget()->setGeometry(geometry);
        m_window.showWindow(true);
        m_exposed = QTest::qWaitForWindowExposed(m_window.outerWidget());
        m_window.createDialogFrame();
    }
    ~WindowWithDialogFrame() { VokApplication::instance()->setMainWindow(nullptr); }
    WindowWithDialogFrame(const WindowWithDialogFrame&) = delete;
    WindowWithDialogFrame& operator=(const WindowWithDialogFrame&) = delete;

    bool isExposed() const { return m_exposed; }
    TovMainWindow* window() { return &m_window; }

private:
    TovMainWindow m_window;
    bool m_exposed = false;
};

} // namespace VokTest
