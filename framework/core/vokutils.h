#pragma once

#include <QString>
#include <QStringList>

class VokPref;

// Free functions shared by the framework and the programs built on it.
// Functions that need a widget live in vokwidgetutils.h.
namespace Vok {

// The program's directory. Tests and the updater may point it elsewhere, so
// every lookup "beside the program" goes through here.
QString applicationDir();
void setApplicationDirOverride(const QString& dir);

// The settings object of the running program (AppPref in vok, VokPref in the
// updater); null before the program made one.
VokPref* settings();

QString clientsDistPath(const QString& relativePath);
bool isCacheMode();
bool isValidEmail(const QString& text);
QString platformName();
QString osVersionName();
QString documentsDir();
bool openNewProcessWithNoJob(const QString& program, const QStringList& arguments,
                             const QString& workingDir);

// Starting another program is a seam: the update hand-off is tested by
// capturing what would have been started.
using ProcessStarter = bool (*)(const QString& program, const QStringList& arguments,
                                const QString& workingDir);
void setProcessStarter(ProcessStarter starter);

} // namespace Vok
