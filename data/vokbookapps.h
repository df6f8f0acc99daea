#pragma once

#include <QObject>
#include <QVariantList>

#include "voksingleton.h"

// Table bookapps of the books database: the tree of book apps (folders and
// book sets) of the home page.
class VokBookapps : public QObject, public VokSingleton<VokBookapps>
{
    Q_OBJECT
    friend class VokSingleton<VokBookapps>;

public:
    // The apps sync hands over the server's app rows. The table comes whole
    // with the books database, so nothing is stored from them; true.
    bool update(const QVariantList& rows);

private:
    VokBookapps() = default;
};
