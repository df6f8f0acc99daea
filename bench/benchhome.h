#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The homes the benchmarks that start the program whole give it: a home
// folder of their own (settings, data, runtime folder with the
// single-instance lock), optionally a signed-in user with many learned
// items.
namespace BenchHome {

// The account the signed-in starts open.
extern const char SignedInUid[];

// A fresh home folder's environment for the program: nothing installed,
// nobody signed in, the first-paint mark on (the program ends at its first
// paint) unless firstPaintMark is false.
QProcessEnvironment freshHome(const QProcessEnvironment& base, const QString& home, bool firstPaintMark = true);
// The program's data folder in a home made by freshHome().
QString dataDirOf(const QString& home);
QString userFileOf(const QString& dataDir);
// Runs statements on a file through a connection of their own.
bool runOn(const QString& file, const QStringList& statements);
// A home whose settings sign SignedInUid in (no saved password: the start
// opens the user's files and shows the login page), its user file made from
// the program's template with items learned items, each with its mem as
// the learning engine writes it.
bool makeSignedInHome(const QProcessEnvironment& environment, const QString& home, const QString& programDir,
                      int items);

} // namespace BenchHome
