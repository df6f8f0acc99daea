#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtTest>

#include <httplib.h>

#include "apppref.h"
#include "httplisten.h"
#include "networkaccessmanager.h"

namespace VokTest {

// A loopback proxy in front of a server (the stand-in) for the sync tests.
// Every request goes on to the server at once, so the server stores what
// was uploaded; the reply of a held path reaches the client only when the
// test releases it: as the server gave it, changed by a function, as an
// error status, or never (the client's own limit ends the wait). The
// settings' sync server points at the proxy.
class HoldingProxy
{
public:
    using Change = std::function<QByteArray(const QByteArray&)>;

    explicit HoldingProxy(const QString& target)
    {
        const QUrl url(target);
        m_host = url.host().toStdString();
        m_port = url.port(80);
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            forward(request, response);
        };
        m_http.Get(".*", handler);
        m_http.Post(".*", handler);
        m_ownPort = m_http.bind_to_any_port("127.0.0.1");
        VokTest::listenInBackground(m_http, m_thread);
        AppPref::instance()->setServerDomain(baseUrl());
    }
    ~HoldingProxy()
    {
        // The client's kept-alive connections go first, or the server waits
        // for them to time out.
        NetworkAccessManager::destroyInstance();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_http.stop();
        m_thread.join();
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_ownPort); }

    // The next reply of the path (no query: "/sync3/dynamicData") is held.
    void hold(const QString& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.insert(path.toStdString());
        m_heldReady = false;
        m_release = Release::None;
    }
    // Keeps events flowing until a held reply is here; false after the time.
    bool waitForHeld(int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [this] {
                std::lock_guard<std::mutex> lock(m_mutex);
                return m_heldReady;
            },
            timeoutMs);
    }
    // The server's reply, whole.
    void release() { releaseAs(Release::AsIs, nullptr, 0); }
    // The body the function makes of the server's.
    void releaseChanged(const Change& change) { releaseAs(Release::Changed, change, 0); }
    void releaseStatus(int status) { releaseAs(Release::Status, nullptr, status); }
    // No answer at all, until the client gives up or the proxy goes.
    void releaseNothing() { releaseAs(Release::Silence, nullptr, 0); }

    // The paths asked, in order.
    QStringList requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    enum class Release { None, AsIs, Changed, Status, Silence };

    void releaseAs(Release release, const Change& change, int status)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_release = release;
        m_change = change;
        m_status = status;
        m_changed.notify_all();
    }

    void forward(const httplib::Request& request, httplib::Response& response)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests << QString::fromStdString(request.path);
        }
        httplib::Client client(m_host, m_port);
        client.set_read_timeout(60, 0);
        httplib::Headers headers;
        for (const auto& header : request.headers) {
            const std::string name = header.first;
            if (name != "Host" && name != "Content-Length" && name != "Content-Type" && name != "Connection"
                && name != "Accept-Encoding" && name != "REMOTE_ADDR" && name != "REMOTE_PORT")
                headers.insert(header);
        }
        const std::string type = request.get_header_value("Content-Type");
        httplib::Result result = request.method == "POST"
                                     ? client.Post(request.target.c_str(), headers, request.body,
                                                   type.empty() ? "application/octet-stream" : type.c_str())
                                     : client.Get(request.target.c_str(), headers);
        if (!result) {
            response.status = 502;
            return;
        }
        QByteArray body = QByteArray::fromStdString(result->body);
        int status = result->status;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_held.erase(request.path) > 0) {
            m_heldReady = true;
            m_changed.wait(lock, [this] { return m_release != Release::None || m_stopping; });
            if (m_release == Release::Silence) {
                // The connection stays silent until the client gives up.
                m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_stopping; });
                response.status = 500;
                return;
            }
            if (m_release == Release::Changed)
                body = m_change(body);
            if (m_release == Release::Status)
                status = m_status;
        }
        lock.unlock();
        response.status = status;
        for (const auto& header : result->headers) {
            if (header.first == "Set-Cookie")
                response.headers.insert(header);
        }
        response.set_content(body.toStdString(), result->get_header_value("Content-Type").c_str());
    }

    httplib::Server m_http;
    std::thread m_thread;
    std::string m_host;
    int m_port = 0;
    int m_ownPort = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::string> m_held;
    bool m_heldReady = false;
    bool m_stopping = false;
    Release m_release = Release::None;
    Change m_change;
    int m_status = 0;
    QStringList m_requests;
};

} // namespace VokTest
