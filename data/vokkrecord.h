#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

#include "vokmemrecord.h"

// One unit of study together with the current user's memory state of it.
// A plain value: copies carry every field, the mem part included. A missing
// record is told by an empty _id and id 0.
struct VokKrecord
{
    int id = 0;
    QString _id;
    QString ref_id;
    int kbiid = 0;
    QString bkid;
    int ord = 0;
    uint ts = 0;
    QString question;
    QString answer;
    QString notes;
    QString notes1;
    QString link_id;
    QString link_bkid;
    // Set only by the linked-content fetch: the ts and id the row had before
    // the linked krecord's content replaced it.
    int linkerTs = 0;
    int linkerId = 0;
    int qtype = 0;
    VokMemRecord mem;

    // A row that only points at content held elsewhere (a notebook note).
    bool needsLinkedContent() const
    {
        return !link_id.isEmpty() && question.isEmpty() && answer.isEmpty();
    }
    // A notebook note's own time: kept aside when its linked krecord's
    // content took the row's place.
    uint noteTime() const { return linkerId != 0 ? uint(linkerTs) : ts; }
    QString notesText() const { return notes; }
    bool isEmpty() const { return _id.isEmpty() && id == 0; }

    // Registers the record and "QVector<VokKrecord>" with the meta-type
    // system, so item vectors can cross queued signal connections.
    static void registerMetaTypes();
};

Q_DECLARE_METATYPE(VokKrecord)
Q_DECLARE_METATYPE(QVector<VokKrecord>)
