#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

#include "vokkalvoapp.h"
#include "voksingleton.h"

// The application table "kalvo" of the core database: the row of this
// distribution (vok_id = client id) names its kbases and default book.
// The row is read on first use and kept for the life of the process; without
// a row every reader asks again. Readers get copies: the sync thread may
// write the table while the GUI thread reads the record.
class VokKalvo : public QObject, public VokSingleton<VokKalvo>
{
    Q_OBJECT
    friend class VokSingleton<VokKalvo>;
public:
    VokKalvoApp record();
    int kbiid();
    QString bookappId();
    QStringList kbiids();
    // A member of the row's JSON data; invalid when absent.
    QVariant jsonValue(const QString& key);
    // "def_bkid" of the row's JSON data; empty when there is no row.
    QString defaultBookId();
    void load();
    // Merges the server's rows by "_id". The loaded record stays as it is
    // until forget(): the base data sync forgets it once its transaction
    // ended. Returns the number of rows written.
    int update(const QVariant& rows);
    // The next reader reads the row again.
    void forget();

private:
    VokKalvo() = default;
    VokKalvoApp loaded();

    VokKalvoApp m_record;
    QMutex m_mutex;
};
