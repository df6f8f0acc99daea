#include "vokupdatechecker.h"

#include <QCoreApplication>

#include "orviupdatewindow.h"
#include "vokframeworkhost.h"

namespace Vok {

QWidget* checkForUpdatesInWindow(QWidget* window, const VokUpdateRequest& request)
{
    auto* updateWindow = qobject_cast<orviUpdateWindow*>(window);
    if (!updateWindow) {
        updateWindow = new orviUpdateWindow(nullptr,
                                            Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        // The window has no parent; its web views must be gone before the
        // application object is.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, updateWindow,
                         &QObject::deleteLater);
    }
    updateWindow->setUpdateParams(request.appKey, request.appVersion, request.appName, request.updateUrl);
    updateWindow->checkForUpdates(request.interactive);
    return updateWindow;
}

} // namespace Vok
