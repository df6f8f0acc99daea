#include <QLabel>

#include "vokapplication.h"
#include "vokpref.h"

int main(int argc, char** argv)
{
    VokApplication app(argc, argv);
    VokPref pref;
    app.setSettings(&pref);
    QLabel window(QObject::tr("Update"));
    window.resize(400, 300);
    window.show();
    return app.exec();
}
