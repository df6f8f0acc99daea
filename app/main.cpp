#include <QLabel>

#include "apppref.h"
#include "appwiring.h"
#include "vokapplication.h"
#include "voklog.h"

int main(int argc, char** argv)
{
    VokApplication app(argc, argv);
    AppPref* pref = AppPref::instance();
    app.setSettings(pref);
    installAppPrefHooks();
    VokLog::instance()->setLevel(2);

    QLabel window(QObject::tr("%1 %2").arg(pref->appName(), pref->displayVersion()));
    window.setAlignment(Qt::AlignCenter);
    window.resize(320, 520);
    window.setWindowTitle(pref->appName());
    app.setMainWindow(&window);
    window.show();
    const int code = app.exec();
    AppPref::destroyInstance();
    return code;
}
