#pragma once

#include <QFileInfo>
#include <QStringList>

#include "apppref.h"
#include "fixturedata.h"
#include "sinaweibo.h"
#include "standinfixture.h"
#include "voktest.h"

namespace VokTest {

// Points the microblog client of the fixture's program folder at the
// stand-in's "weibo/" service and the product site at the stand-in's pages,
// and forgets the tokens of the users named: the settings outlive a case.
inline bool useStandinWeibo(DataFixture& fixture, StandinFixture& standin, const QStringList& uids)
{
    const QString edition = fixture.programDir() + "/settings_" + AppPref::instance()->appKey() + ".txt";
    const QString file = QFileInfo::exists(edition) ? edition : fixture.programDir() + "/settings.txt";
    if (!setIniValue(file, "sinaweibo_api_host", standin.baseUrl() + "weibo/"))
        return false;
    AppPref* pref = AppPref::instance();
    pref->setProductSiteUrl(standin.baseUrl() + "site/zh/");
    for (const QString& uid : uids) {
        pref->remove(SinaWeibo::tokenKey(uid));
        pref->remove(SinaWeibo::expireKey(uid));
    }
    // The client reads its settings when it is made.
    SinaWeibo::destroyInstance();
    return true;
}

} // namespace VokTest
