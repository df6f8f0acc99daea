#pragma once

#include <QObject>
#include <QString>

// The application table "kalvo" of the core database: the row of this
// distribution (vok_id = client id) names its kbases and default book.
class VokKalvo : public QObject
{
    Q_OBJECT
public:
    static VokKalvo* instance();
    static void destroyInstance();

    // "def_bkid" of the row's JSON data; empty when there is no row.
    QString defaultBookId();

private:
    VokKalvo() = default;
};
