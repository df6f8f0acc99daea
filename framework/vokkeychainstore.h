#pragma once

#include <atomic>

#include <QString>

#include "voksecretstore.h"

// The desktop's secret service through QtKeychain, as the saved-password
// store. Each request waits for the service at most waitMs, events flowing;
// a service that does not answer in time, is not there or fails makes this
// and every later request of the process answer Unavailable, so the
// settings file takes over without a second wait.
class VokKeychainStore : public VokSecretStore
{
public:
    static constexpr int DefaultWaitMs = 3000;

    // service: the name the entries are filed under in the secret service.
    explicit VokKeychainStore(const QString& service, int waitMs = DefaultWaitMs);

    Result read(const QString& key, QString& value) override;
    Result write(const QString& key, const QString& value) override;
    Result remove(const QString& key) override;

    bool isUnavailable() const { return m_unavailable.load(); }

private:
    enum class Kind { Read, Write, Remove };
    Result run(Kind kind, const QString& key, QString& value);

    const QString m_service;
    const int m_waitMs;
    std::atomic<bool> m_unavailable{false};
};
