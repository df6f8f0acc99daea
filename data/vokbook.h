#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVector>

// One book of the catalogue, copied by value. The pack state is kept by the
// book list models in their own copies; nothing here reads it.
struct VokBook
{
    QString _id;
    QString name;
    QString fullName;
    QString authorNick;
    int itemCountValue = 0;
    uint ts = 0;
    int kbiid = 0;
    int distinctItemCount = 0;
    int type = 0;
    int packState = 0;
    int listOrder = 0;
    int reserved = 0;
    QVector<int> kbiids;
    int pkiid = 0;
    QVector<int> pkiids;

    QString displayName() const { return fullName.isEmpty() ? name : fullName; }
    int kbaseId() const { return kbiid; }
    bool hasPack(int packId) const { return pkiids.contains(packId); }
    // The stored count, or the count of the book's items when it is 0.
    int itemCount(bool distinctOnly) const;
    // The pack the book can be read from now: pkiid when negative or
    // installed, else the first installed entry of pkiids, else -2.
    int usablePackId() const;
    // The same, with the packs' files looked for once per caller: installed
    // keeps what was found by pack id (a page of many books of few packs).
    int usablePackId(QHash<int, bool>& installed) const;
};

Q_DECLARE_METATYPE(VokBook)
