#include "vokkeychainstore.h"

#include <memory>

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <qt5keychain/keychain.h>

namespace {

// What a finished job left, shared with its handler: a job that outlives
// the wait must not write into the caller's frame.
struct Outcome
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
    QString errorText;
};

} // namespace

VokKeychainStore::VokKeychainStore(const QString& service, int waitMs)
    : m_service(service)
    , m_waitMs(waitMs)
{
}

VokSecretStore::Result VokKeychainStore::read(const QString& key, QString& value)
{
    return run(Kind::Read, key, value);
}

VokSecretStore::Result VokKeychainStore::write(const QString& key, const QString& value)
{
    QString text = value;
    return run(Kind::Write, key, text);
}

VokSecretStore::Result VokKeychainStore::remove(const QString& key)
{
    QString unused;
    return run(Kind::Remove, key, unused);
}

VokSecretStore::Result VokKeychainStore::run(Kind kind, const QString& key, QString& value)
{
    if (m_unavailable)
        return Result::Unavailable;
    QKeychain::Job* job = nullptr;
    if (kind == Kind::Read) {
        job = new QKeychain::ReadPasswordJob(m_service);
    } else if (kind == Kind::Write) {
        auto* writing = new QKeychain::WritePasswordJob(m_service);
        writing->setTextData(value);
        job = writing;
    } else {
        job = new QKeychain::DeletePasswordJob(m_service);
    }
    job->setKey(key);
    job->setInsecureFallback(false);
    // Deleted by itself once it finished, even after the wait gave up.
    job->setAutoDelete(true);
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop, kind](QKeychain::Job* done) {
        outcome->finished = true;
        outcome->error = done->error();
        outcome->errorText = done->errorString();
        if (kind == Kind::Read)
            outcome->text = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
        loop.quit();
    });
    QTimer::singleShot(m_waitMs, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome->finished) {
        qWarning() << "VokKeychainStore: the secret service did not answer within" << m_waitMs << "ms";
        m_unavailable = true;
        return Result::Unavailable;
    }
    switch (outcome->error) {
    case QKeychain::NoError:
        if (kind == Kind::Read)
            value = outcome->text;
        return Result::Ok;
    case QKeychain::EntryNotFound:
        return Result::NotFound;
    default:
        break;
    }
    // No service, no backend, or one that failed: the settings file takes
    // over for the rest of the process.
    qWarning() << "VokKeychainStore: the secret service cannot be used:" << outcome->errorText;
    m_unavailable = true;
    return Result::Unavailable;
}
