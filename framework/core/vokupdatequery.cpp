#include "vokupdatequery.h"

#include <memory>
#include <string>

#include <QThread>

#include "thread_ols.h"

namespace {
// What the request thread hands back; shared so that neither side outlives it.
struct Outcome
{
    int result = -1;
    VokUpdateInfo info;
};
} // namespace

VokUpdateQuery::VokUpdateQuery(QObject* parent)
    : QObject(parent)
{
}

VokUpdateQuery::~VokUpdateQuery() = default;

void VokUpdateQuery::start(const QString& appKey, const QString& appVersion, int timeoutMs)
{
    start(nullptr, appKey, appVersion, QStringLiteral("ch"), timeoutMs);
}

void VokUpdateQuery::start(std::shared_ptr<OlsLibrary> library, const QString& appKey, const QString& appVersion,
                           const QString& language, int timeoutMs)
{
    const quint64 serial = ++m_serial;
    m_running = true;
    auto outcome = std::make_shared<Outcome>();
    const std::string key = appKey.toStdString();
    const std::string version = appVersion.toStdString();
    const std::string lang = language.toStdString();

    // The thread object deletes itself once it has run, also when this query
    // is gone by then; the wait inside is bounded by timeoutMs.
    QThread* thread = QThread::create([outcome, library, key, version, lang, timeoutMs] {
        outcome->result = Thread_OLS::requestUpdateInfo(library, key, version, lang, &outcome->info, timeoutMs);
    });
    connect(thread, &QThread::finished, this, [this, outcome, serial] {
        if (serial != m_serial)
            return;
        m_running = false;
        emit finished(outcome->result, outcome->info);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
