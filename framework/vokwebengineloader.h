#pragma once

#include <QString>

class QWidget;
class VokWebEngine;

// Loads the web engine library from the program's folder the first time a
// page needs it, and keeps it for the rest of the run.
class VokWebEngineLoader
{
public:
    // The library's file name beside the program (or in a folder of
    // QT_PLUGIN_PATH, where the tests find it).
    static constexpr const char* LibraryName = "libvokwebengine.so";

    // The engine; null when the library cannot be loaded (errorString()).
    static VokWebEngine* engine();
    static QString errorString();
    // Whether the library is loaded already (nothing is loaded by asking).
    static bool isLoaded();
    // What a page shows in place of a web view when there is no engine.
    static QWidget* createUnavailableNotice(QWidget* parent);
};
