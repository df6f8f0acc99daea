#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include "vokkalvoapp.h"

// The application table "kalvo" of the core database: the row of this
// distribution (vok_id = client id) names its kbases and default book.
// The row is read on first use and kept; without a row every reader asks
// again.
class VokKalvo : public QObject
{
    Q_OBJECT
public:
    static VokKalvo* instance();
    static void destroyInstance();

    VokKalvoApp record();
    int kbiid();
    QStringList kbiids();
    // "def_bkid" of the row's JSON data; empty when there is no row.
    QString defaultBookId();
    void load();

private:
    VokKalvo() = default;
    VokKalvoApp loaded();

    VokKalvoApp m_record;
    QMutex m_mutex;
};
