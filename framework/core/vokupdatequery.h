#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "vokupdateinfo.h"

class OlsLibrary;

// Runs one update-information request of the online-service worker off the
// GUI thread and reports its outcome back on the thread that started it. The
// wait for the worker is bounded, so a service that never answers ends as a
// failure (-1) instead of holding anything up. Starting a new request
// supersedes the one in flight: only the newest outcome is reported.
class VokUpdateQuery : public QObject
{
    Q_OBJECT
public:
    explicit VokUpdateQuery(QObject* parent = nullptr);
    ~VokUpdateQuery() override;

    void start(const QString& appKey, const QString& appVersion, int timeoutMs);
    // The same on a binding of the caller's own, in the caller's language.
    void start(std::shared_ptr<OlsLibrary> library, const QString& appKey, const QString& appVersion,
               const QString& language, int timeoutMs);
    bool isRunning() const { return m_running; }

signals:
    // result is the library's return value (0 = a valid reply in info).
    void finished(int result, const VokUpdateInfo& info);

private:
    quint64 m_serial = 0;
    bool m_running = false;
};
