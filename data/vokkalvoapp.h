#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The row of table kalvo that describes one app (distribution).
struct VokKalvoApp
{
    int id = 0;
    QString name;
    int kbiid = 0;
    QString app_key;
    QString bkid;
    QString bookapp_id;
    int version = 0;
    QStringList kbiids;
    QVariantMap jsondata;
};
