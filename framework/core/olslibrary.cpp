#include "olslibrary.h"

#include <QCoreApplication>
#include <QDebug>

#include "vokpref.h"
#include "vokutils.h"

bool VokUpdateInfo::hasUpdate() const
{
    const QString number = QString::fromStdString(fields[1]);
    return !number.isEmpty() && number.toLong(nullptr, 10) > 0;
}

QString OlsLibrary::libraryPath()
{
    return Vok::applicationDir() + "/zezozodiv";
}

OlsLibrary::OlsLibrary(const char* serviceAddress)
    : library(libraryPath())
{
    if (!library.load()) {
        qDebug() << "OlsLibrary::OlsLibrary" << library.errorString();
        return;
    }
    initFn = reinterpret_cast<InitFn>(library.resolve("zezozodiv_init"));
    if (!initFn || initFn(serviceAddress ? serviceAddress : "") != 0) {
        qDebug() << "OlsLibrary::OlsLibrary initialisation failed";
        return;
    }
    getUpdateInfoFn = reinterpret_cast<GetUpdateInfoFn>(library.resolve("zezozodiv__getUpdateInfo"));
}

OlsLibrary::~OlsLibrary()
{
    // The library stays loaded for the life of the process: another binding
    // or a request in flight may still use it.
}

OlsLibrary* OlsLibrary::instance()
{
    static OlsLibrary* shared = [] {
        const QString address = Vok::settings() ? Vok::settings()->updateUrl() : QString();
        return new OlsLibrary(address.toUtf8().constData());
    }();
    return shared;
}

int OlsLibrary::getUpdateInfo(const std::string& appKey, const std::string& appVersion,
                              const std::string& language, VokUpdateInfo* info)
{
    if (!getUpdateInfoFn)
        return -1;
    return getUpdateInfoFn(appKey, appVersion, language, info);
}
