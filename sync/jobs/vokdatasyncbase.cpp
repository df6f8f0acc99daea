#include "vokdatasyncbase.h"

#include <QDebug>

#include "voksession.h"

VokDataSyncBase::VokDataSyncBase(int syncType, QObject* parent)
    : QObject(parent)
    , m_syncType(syncType)
{
    // The steps emit requests from the controller's thread: the session
    // pointer crosses to this object's thread in a queued call.
    qRegisterMetaType<VokSession*>("VokSession*");
    connect(this, &VokDataSyncBase::getUrl, this, &VokDataSyncBase::onGetUrl);
    connect(this, &VokDataSyncBase::postUrl, this, &VokDataSyncBase::onPostUrl);
    connect(this, &VokDataSyncBase::postBinaryDataUrl, this, &VokDataSyncBase::onPostBinaryDataUrl);
}

void VokDataSyncBase::setSessionCheck(SessionCheck check)
{
    m_sessionCheck = std::move(check);
}

bool VokDataSyncBase::isPlainError(int code) const
{
    return m_sessionCheck ? m_sessionCheck(code) : code != -1;
}

void VokDataSyncBase::cancel()
{
    m_cancelled = true;
}

void VokDataSyncBase::reset()
{
    m_state = NoFailure;
    m_cancelled = false;
}

void VokDataSyncBase::fail(int code)
{
    Q_UNUSED(code)
    emit syncFailed(m_syncType);
}

void VokDataSyncBase::failJob()
{
    m_state = JobFailure;
    emit syncFailed(m_syncType);
}

void VokDataSyncBase::onGetDataSucceed(int status, VokSession* session)
{
    if (isCancelled())
        return;
    if (status == 302) {
        // A redirect that could not be followed is never data.
        session->data();
        m_state = NoAnswer;
        fail(status);
        return;
    }
    emit syncDataReceived(m_syncType);
}

void VokDataSyncBase::onGetDataFailed(int code, VokSession* session)
{
    Q_UNUSED(session)
    if (isCancelled())
        return;
    // The session reports a request that got no HTTP answer at all with a
    // code of 0 or below.
    m_state = code <= 0 || code == 302 ? NoAnswer : HttpFailure;
    fail(code);
}

void VokDataSyncBase::onGetUrl(const QString& url, VokSession* session)
{
    if (isCancelled()) {
        qWarning() << "onGetUrl error";
        return;
    }
    // A session still busy with another request cannot take this one: the
    // run must not wait for a reply that never comes.
    if (!session->get(url))
        onGetDataFailed(0, session);
}

void VokDataSyncBase::onPostUrl(const QString& url, const QByteArray& body, VokSession* session)
{
    if (isCancelled()) {
        qWarning() << "onPostUrl error";
        return;
    }
    if (!session->post(url, body, false))
        onGetDataFailed(0, session);
}

void VokDataSyncBase::onPostBinaryDataUrl(const QString& url, const QByteArray& body, VokSession* session)
{
    if (isCancelled()) {
        qWarning() << "onPostUrl error";
        return;
    }
    if (!session->post(url, body, true))
        onGetDataFailed(0, session);
}
