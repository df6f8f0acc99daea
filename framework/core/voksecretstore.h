#pragma once

#include <QString>

// Where saved passwords are kept when the desktop has a secret service: a
// store of texts by key that answers, for each request, whether it holds the
// key, does not, or cannot be used at all. The settings fall back to their
// own owner-only file when it cannot be used.
//
// The store in force is the one installed last; without one, there is no
// secret service (the program installs the desktop's at start-up, tests
// install their own or none).
class VokSecretStore
{
public:
    enum class Result { Ok, NotFound, Unavailable };

    virtual ~VokSecretStore() = default;

    virtual Result read(const QString& key, QString& value) = 0;
    virtual Result write(const QString& key, const QString& value) = 0;
    virtual Result remove(const QString& key) = 0;

    // The store in force; never null.
    static VokSecretStore* current();
    // null: no secret service again. The caller keeps ownership.
    static void install(VokSecretStore* store);
};
