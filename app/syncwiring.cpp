#include "syncwiring.h"

#include <QPointer>

#include "loginsheet.h"
#include "tovmessagebox.h"
#include "vokdatasynccontroller.h"
#include "voklinkdatarelay.h"
#include "vokpackdialog.h"
#include "voksessioncontroller.h"

void connectSyncController()
{
    VokDataSyncController* controller = VokDataSyncController::instance();
    VokSessionController* account = VokSessionController::instance();
    // Until the main window keeps its own sync rules, every server login
    // sends the answers given since the last one.
    QObject::connect(account, &VokSessionController::loginSucceed, controller, [controller, account] {
        if (account->loginState() == VokSessionController::LoggedIn)
            controller->syncAll();
    });
    VokLinkDataRelay* relay = VokLinkDataRelay::instance();
    QObject::connect(controller, &VokDataSyncController::syncLinkDataFinished, relay,
                     &VokLinkDataRelay::syncLinkDataFinished);
    QObject::connect(controller, &VokDataSyncController::syncLinkDataFailed, relay,
                     &VokLinkDataRelay::syncLinkDataFailed);
    QObject::connect(controller, &VokDataSyncController::serverUnreachableNotice, controller,
                     [](const QString& text) { TovMessageBox::information(text); });
    // Editions that ship without the dictionary offer its download on the
    // login page. The dialog is kept for the next visit: its index thread
    // may still run when it is closed.
    LoginSheet::setPackDialogFactory([](int) {
        QPointer<VokPackDialog> dialog = new VokPackDialog;
        return LoginSheet::PackDialog{dialog.data(), [dialog] {
                                          if (dialog)
                                              dialog->start();
                                      }};
    });
}
