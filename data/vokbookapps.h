#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include "voksingleton.h"

// Table bookapps of the books database, read only: the tree of book apps
// (folders and book sets) of the home page and the books of a book set. The
// apps sync writes the table. The books of a book set are kept once read,
// for the life of the process.
class VokBookapps : public QObject, public VokSingleton<VokBookapps>
{
    Q_OBJECT
    friend class VokSingleton<VokBookapps>;

public:
    // One map per child app, in the parent's order: "id", "name", "type",
    // "session_count" and "shortcut". A child without a row is left out.
    QVector<QVariantMap> children(const QString& id);
    // The book ids of a book set: its one book when bkid is set, else the
    // comma-separated books in order (empty parts kept). Empty for an
    // unknown id, which is not kept.
    QVector<QString> getRelatedBooks(const QString& id);
    // The apps sync hands over the server's app rows. The table comes whole
    // with the books database, so nothing is stored from them; true.
    bool update(const QVariantList& rows);
    // A new books database (and with it a new table) was put in place: the
    // books of the book sets are read again.
    void forgetBooks();

private:
    VokBookapps() = default;

    QMap<QString, QVector<QString>> m_relatedBooks;
    QMutex m_mutex;
};
