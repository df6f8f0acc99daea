/*
 * Gives the lower layers plain functions to call where they need a dialog, a table or the session
 * state. installProgramHooks() fills the settings, data, media and widget hooks in turn, then sets
 * the font chooser, the update checker and the comment opener. The helpers above it run only when
 * a layer calls its hook, and they ask the singletons at that moment, so each answer is current.
 */
#include "programhooks.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
// tovmainwindow.h keeps a QPointer<QFrame> but only declares QFrame.
#include <QFrame>

#include "apppref.h"
#include "appwiring.h"
#include "krecordcommentdialog.h"
#include "questionbase.h"
#include "tovmainwindow.h"
#include "tovmessagebox.h"
#include "vokdatabase.h"
#include "vokdatahooks.h"
#include "vokfontdialog.h"
#include "vokkbases.h"
#include "vokmediahooks.h"
#include "vokpacksync.h"
#include "voksessioncontroller.h"
#include "vokupdatechecker.h"
#include "vokwidgethooks.h"

namespace {

bool askRecreateWrongUserFile()
{
    TovMessageBox box(TovMessageBox::Question,
                      QCoreApplication::translate("VokDatabase",
                                                  "The database file is wrong, Are you sure to recreate it?"),
                      QStringLiteral("Error"), QDialogButtonBox::Yes | QDialogButtonBox::No,
                      QDialogButtonBox::No);
    // Only an explicit Yes allows the file to be recreated; No, the default button, or any other
    // result gives false.
    return box.execResult() == QDialogButtonBox::Yes;
}

QVector<QPair<QString, int>> kbaseIds()
{
    QVector<QPair<QString, int>> ids;
    // Before anyone signed in (a first start) no kbase list is open yet.
    if (!VokDatabase::hasInstance() || !VokDatabase::instance()->connection(QStringLiteral("core")).isOpen())
        return ids;
    const QVector<VokKbase> kbases = VokKbases::instance()->kbases();
    for (const VokKbase& kbase : kbases)
        ids.append({kbase._id, kbase.iid});
    return ids;
}

bool isWorkingLocally()
{
    return VokSessionController::instance()->loginState() == VokSessionController::LocalData;
}

bool chooseFontFamily(QString* family, QWidget* /*parent*/)
{
    bool ok = false;
    // The caller's family changes only when getFont() sets ok; otherwise it keeps its value and
    // the function returns false.
    const QString chosen = VokFontDialog::getFont(&ok, *family);
    if (ok)
        *family = chosen;
    return ok;
}

} // namespace

void installProgramHooks()
{
    installAppPrefHooks();

    VokDataHooks& data = VokDataHooks::instance();
    data.askRecreateWrongUserFile = &askRecreateWrongUserFile;
    // The login state answers this: LocalData counts as a lost session, every other state does
    // not.
    data.isSessionLost = &isWorkingLocally;
    data.removeQueuedPack = &VokPackSync::removeQueuedPack;

    // The speaker's offline test and the stop-all-sound hooks come with the
    // media layer.
    installMediaHooks();

    VokWidgetHooks& widgets = VokWidgetHooks::instance();
    widgets.kbaseIds = &kbaseIds;
    widgets.accountController = [] { return static_cast<QObject*>(VokSessionController::instance()); };
    widgets.currentUserId = [] { return AppPref::instance()->currentUserId(); };

    TovMainWindow::setFontChooser(&chooseFontFamily);
    Vok::installUpdateChecker();
    // The cards' comment button reports the krecord on screen.
    QuestionBase::setCommentOpener(&KrecordCommentDialog::openFor);
}
