#include "syncwiring.h"

#include <QPointer>

#include "loginsheet.h"
#include "tovmessagebox.h"
#include "vokdatasynccontroller.h"
#include "voklinkdatarelay.h"
#include "vokpackdialog.h"

void connectSyncController()
{
    // A login's sync is the main window's (MainWindow::onLoginSucceed).
    VokDataSyncController* controller = VokDataSyncController::instance();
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
