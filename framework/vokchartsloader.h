#pragma once

#include <QString>

class QWidget;
class VokCharts;

// Loads the charts library from the program's folder the first time a page
// shows a chart, and keeps it for the rest of the run.
class VokChartsLoader
{
public:
    // The library's file name beside the program (or in a folder of
    // QT_PLUGIN_PATH, where the tests find it).
    static constexpr const char* LibraryName = "libvokcharts.so";

    // The charts; null when the library cannot be loaded (errorString()).
    static VokCharts* charts();
    static QString errorString();
    // Whether the library is loaded already (nothing is loaded by asking).
    static bool isLoaded();
    // What a page shows in place of a chart when there is no library.
    static QWidget* createUnavailableNotice(QWidget* parent);
};
