#pragma once

#include <string>

#include <QLibrary>

#include "vokupdateinfo.h"

// Binding to the online-service client library "zezozodiv" in the program's
// folder. A binding whose library is missing or whose initialisation failed
// stays usable: every request then reports -1.
class OlsLibrary
{
public:
    using InitFn = int (*)(const char* serviceAddress);
    using GetUpdateInfoFn = int (*)(std::string appKey, std::string appVersion, std::string language,
                                    VokUpdateInfo* info);

    explicit OlsLibrary(const char* serviceAddress);
    ~OlsLibrary();

    // The process-wide binding, made on first use with the distribution's
    // update address.
    static OlsLibrary* instance();

    bool isBound() const { return getUpdateInfoFn != nullptr; }
    int getUpdateInfo(const std::string& appKey, const std::string& appVersion, const std::string& language,
                      VokUpdateInfo* info);

    // The library file without its platform suffix.
    static QString libraryPath();

private:
    InitFn initFn = nullptr;
    GetUpdateInfoFn getUpdateInfoFn = nullptr;
    QLibrary library;
};
