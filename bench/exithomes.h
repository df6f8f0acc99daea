#pragma once

#include <QProcessEnvironment>
#include <QString>

// What the exit benchmark's homes hold beyond BenchHome's signed-in user: a
// program folder of their own (so that an edition value can differ), a
// large pack, a book of it in the book apps, a page of kept answers left by
// a run that ended without writing it, and an account that signs in by
// itself. Each writes files only; the program reads them as it would a
// user's.
namespace ExitHomes {

// A program folder beside the built one: the program hard-linked, the
// distribution files, templates and packs copied, the skins, translations,
// fonts and libraries linked. The program finds everything beside itself.
bool makeProgramFolder(const QString& binDir, const QString& folder);
// Sets key=value in every distribution file of a program folder.
bool setEditionValue(const QString& folder, const QString& key, const QString& value);

// The packs folder of a home's data folder.
QString packsDirOf(const QString& dataDir);
// A pack of the pack schema (binDir's schema/pack.sql) holding items items
// of bookId, as the server builds them.
bool makePack(const QString& binDir, const QString& file, const QString& bookId, int items);
// Drops one of the schema's indexes, as a pack an older server built lacks
// it: the program's indexer copies the pack at its start to give it back.
bool dropAnIndex(const QString& packFile);

// The book catalogue and core files of a home made from the templates, the
// data version of the distribution noted (a start would remove them
// otherwise), with bookId (of pack packId, its item count not stored) as
// the first book set of the book apps.
bool addBookApp(const QProcessEnvironment& environment, const QString& binDir, const QString& dataDir,
                const QString& bookId, int packId);

// A page of items answers kept in the journal of uid's file by a run that
// ended before it wrote the page: the next start writes it.
bool addKeptPage(const QString& userFile, const QString& uid, const QString& bookId, int items);

// How many kept answers the journal of a user's file holds, as a reader
// sees it while a writer works (-1: none could be read).
int keptAnswers(const QString& userFile);

// The account signs in by itself at the start, with a saved password,
// against server (one that does not answer: on its local data).
bool signInAutomatically(const QProcessEnvironment& environment, const QString& uid, const QString& email,
                         const QString& password, const QString& server);

} // namespace ExitHomes
