#pragma once

#include <QString>

// What the updater and the program say to each other at an installation:
// the updater asks the running program to close before the installer runs,
// through the program's single-instance channel. The message has the form
// of a second start's ("<key>---<arguments>"), so a program that does not
// know it only comes to the front.
namespace VokUpdateHandOver {

inline QString closeRequest(const QString& appKey)
{
    return appKey + QStringLiteral("---close-for-update");
}

// How long the updater waits for the program to close, and for the
// installer to finish.
constexpr int CloseWaitMs = 60000;
constexpr int InstallWaitMs = 10 * 60000;

} // namespace VokUpdateHandOver
