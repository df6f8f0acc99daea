#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "vokkrecord.h"
#include "voklearnentry.h"
#include "vokmem.h"

// Writes one item's learning result into the mems of a user's file: the
// user's row of the item is updated (a later answer already written, or a
// clean early look at an easy item, writes nothing) or made, the mems of a
// sentence's words are raised with it, and the statistics entries go to the
// page or straight to VokMemStat.
//
// Runs on the connection it is handed, inside the caller's transaction; the
// results are VokMem::LearnResult. VokMem::learn() and setLevel() call it.
class VokMemLearn
{
public:
    static int learn(const VokKrecord& item, VokLearnEntry& entry, bool fromSave, const QString& uid,
                     const QSqlDatabase& db, VokMem::PageWrite* page);
    static QVector<VokLearnEntry> updateMemOfSubKrecord(const VokKrecord& item, int level, uint time,
                                                        const QString& uid, const QSqlDatabase& db,
                                                        VokMem::PageWrite* page);

private:
    static int insertMem(const QSqlDatabase& db, const VokKrecord& item, VokLearnEntry& entry, const QString& uid,
                         VokMem::PageWrite* page);
    // earlyNrt: the row's own next review time for an early review, else 0.
    static int updateMem(const QSqlDatabase& db, const VokKrecord& item, VokLearnEntry& entry, int id, int df,
                         int level, uint earlyNrt, int reviewPattern);
    // The next local id of mems: the page's own count once it has read it.
    static int nextLocalId(const QSqlDatabase& db, VokMem::PageWrite* page);
};
