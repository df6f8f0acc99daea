#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "vokkrecord.h"
#include "vokkrecords.h"

class QSqlQuery;

// The signed-in user's notebook notes: rows of the notebook database that
// point at the noted krecord. Adding a note reuses the note's removed row or
// a removed row of another note before it adds one, and never goes past the
// notebook's row limit; every change tells the krecords' listeners and drops
// the notebook's kept counts.
//
// Holds no state beyond one call: VokKrecords makes one for each call, as it
// does its selection.
class VokKrecordsNotes
{
public:
    explicit VokKrecordsNotes(VokKrecords& krecords);

    bool isNoteExists(const QString& linkId);
    VokKrecords::NoteAdd addNote(const VokKrecord& krecord);
    VokKrecords::NoteBatch addNotes(const QVector<VokKrecord>& krecords);
    bool removeNote(const QString& linkId);

private:
    bool notebook(QSqlDatabase& db, QString& notebookId);
    void noteChanged(const QString& notebookId);
    // Logs the statement that failed an add, tells the krecords' listeners
    // (held back within a batch, which tells once) and answers Failed.
    VokKrecords::NoteAdd notAdded(const char* what, const QSqlDatabase& db, const QSqlQuery& query);

    VokKrecords& m_krecords;
    // Of the last add that failed: the notebook's folder when its disk had
    // no room, for the batch to name.
    QString m_noRoomFolder;
    // Of the last add the limit refused: removed notes not synced yet held
    // rows, for the batch to say.
    bool m_removedAwaitSync = false;
};
