#include "syncwiring.h"

#include "tovmessagebox.h"
#include "vokdatasynccontroller.h"

void connectSyncController()
{
    // A login's sync is the main window's (MainWindow::onLoginSucceed).
    VokDataSyncController* controller = VokDataSyncController::instance();
    QObject::connect(controller, &VokDataSyncController::serverUnreachableNotice, controller,
                     [](const QString& text) { TovMessageBox::information(text); });
}
