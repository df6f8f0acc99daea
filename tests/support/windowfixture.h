#pragma once

#include <QRect>
#include <QtTest>

#include "apppref.h"
#include "mainwindow.h"
#include "vokapplication.h"

// ---- The program's main window in a test ----
// Header only: the window tests link the library these helpers touch.
namespace VokTest {

// The main window as start-up builds it, registered with the application,
// placed at geometry and shown.
inline MainWindow* openMainWindow(const QRect& geometry)
{
    VokApplication::instance()->setSettings(AppPref::instance());
    auto* window = new MainWindow(true);
    VokApplication::instance()->setMainWindow(window);
    window->outerWidget()->setGeometry(geometry);
    window->showWindow(true);
    return window;
}

// Takes the window down again.
inline void closeMainWindow(MainWindow*& window)
{
    VokApplication::instance()->setMainWindow(nullptr);
    delete window;
    window = nullptr;
}

} // namespace VokTest
