/*
 * Fills the slots of AppPref::hooks() with lambdas that capture nothing and look up their table's
 * singleton when a hook is called, so installing them touches none of those tables.
 */
#include "appwiring.h"

#include "apppref.h"
#include "vokkalvo.h"
#include "vokusercurrentbook.h"
#include "vokusers.h"

void installAppPrefHooks()
{
    AppPref::Hooks& hooks = AppPref::hooks();
    hooks.userName = [](const QString& uid) { return VokUsers::instance()->nameById(uid); };
    hooks.userEmail = [](const QString& uid) { return VokUsers::instance()->emailById(uid); };
    hooks.defaultBookId = [] { return VokKalvo::instance()->defaultBookId(); };
    hooks.recordCurrentBook = [](const QString& uid, const QString& bookId) {
        VokUserCurrentBook::instance()->setCurrentBook(uid, bookId);
    };
}
