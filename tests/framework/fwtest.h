#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokapplication.h"
#include "vokpref.h"
#include "voktest.h"
#include "vokutils.h"

// Widget tests of the framework run under the program's own application
// class, so framework code finds the main window and the settings through it.
#define FW_TEST_MAIN(TestClass) VOK_TEST_MAIN_APP(TestClass)

namespace FwTest {

using VokTest::writeFile;

// Settings live in one store per user; a test that ends removes it, so the
// next one starts without the keys this one wrote.
inline void dropSettings(VokPref*& pref)
{
    if (!pref)
        return;
    const QString file = pref->storeFileName();
    delete pref;
    pref = nullptr;
    if (!file.isEmpty())
        QFile::remove(file);
}

// A catalogue of two small skins, one drawn by the framework ("default")
// and the native one; the default skin is made current.
class FixtureSkins
{
public:
    FixtureSkins()
    {
        // Fixture skins share their folder names; a cache would mix them up.
        if (VokPref* pref = Vok::settings())
            pref->setValue(QStringLiteral("disable_css_cache"), true);
        writeFile(root() + "/default/common/skin.css",
                  "/*<--\nsystitlebar=false\nfont_size_level3=12px,13px,14px,16px,19px\n-->*/\n");
        writeFile(root() + "/default/skin.css", "/*<--\nname=Default\n-->*/\n");
        writeFile(root() + "/native/skin.css", "/*<--\nname=Native\n-->*/\n");
        TovSkinItemModel::instance()->loadSkins(root());
        selectDefault();
    }
    ~FixtureSkins() { TovSkinItemModel::destroyInstance(); }

    QString root() const { return m_dir.path(); }
    void selectNative() { TovSkinItemModel::instance()->setCurrentSkin(root() + "/native"); }
    void selectDefault() { TovSkinItemModel::instance()->setCurrentSkin(root() + "/default"); }

private:
    QTemporaryDir m_dir;
};

} // namespace FwTest
