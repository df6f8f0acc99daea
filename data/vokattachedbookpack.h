#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "vokkrecorddbguard.h"
#include "voksqlcondition.h"

class VokKrecords;

// A book's pack attached to the calling thread's user connection for one
// scope, so that one statement joins its krecords with the user's mems; the
// pack is given back when the scope ends.
class VokAttachedBookPack
{
public:
    VokAttachedBookPack(VokKrecords* krecords, const QString& bkid);
    VokAttachedBookPack(const VokAttachedBookPack&) = delete;
    VokAttachedBookPack& operator=(const VokAttachedBookPack&) = delete;

    bool isAttached() const { return m_attached; }
    const QString& alias() const { return m_alias; }
    int packId() const { return m_packId; }
    // VokPackDatabases::attachmentNumber() of the pack: what was read of
    // the attached file under it is read of that very file; 0 unknown.
    quint64 attachmentNumber() const { return m_number; }
    // The user connection the pack is attached to.
    QSqlDatabase& connection() { return m_db; }
    // The krecords columns of the attached pack.
    const QStringList& columns() const { return m_columns; }
    // " where ..." selecting the book's items of the attached pack.
    VokSqlCondition bookCondition(bool plainOnly) const;
    // "FROM" the pack's krecords joined with the mems of the user bound
    // first; left keeps the items without a mem.
    QString memJoin(bool left) const;
    // memJoin() of a pack attached under alias.
    static QString memJoinText(const QString& alias, bool left);
    // The same inner join walked from the user's mems: for statements
    // ordered by mems columns, which an index of mems gives as it stands.
    QString memFirstJoin() const;

private:
    VokKrecords* m_krecords;
    QString m_bkid;
    int m_packId = 0;
    quint64 m_number = 0;
    QString m_alias;
    bool m_attached;
    VokKrecordDbGuard m_guard;
    QSqlDatabase m_db;
    QStringList m_columns;
};
