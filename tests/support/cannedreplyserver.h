#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <httplib.h>

#include "apppref.h"
#include "httplisten.h"
#include "networkaccessmanager.h"

namespace VokTest {

// A loopback HTTP server that answers each path with the body a test set
// for it (404 for any other path), for replies the stand-in server would
// never give: cut md5 files, zips that do not match their md5, odd sync
// replies. It records every request; the settings' sync server points at it.
class CannedReplyServer
{
public:
    CannedReplyServer()
    {
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests << QString::fromStdString(request.path);
            m_bodies[request.path] = request.body;
            const auto found = m_answers.find(request.path);
            if (found == m_answers.end()) {
                response.status = 404;
                response.set_content("not found", "text/plain");
                return;
            }
            response.set_content(found->second.first, found->second.second.c_str());
        };
        m_http.Get(".*", handler);
        m_http.Post(".*", handler);
        m_port = m_http.bind_to_any_port("127.0.0.1");
        VokTest::listenInBackground(m_http, m_thread);
        AppPref::instance()->setServerDomain(baseUrl());
    }
    ~CannedReplyServer()
    {
        NetworkAccessManager::destroyInstance();
        m_http.stop();
        m_thread.join();
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    // path: "/sync3/dynamicData" (no query).
    void answer(const QString& path, const QByteArray& body, const QString& contentType = QStringLiteral("text/plain"))
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[path.toStdString()] = {body.toStdString(), contentType.toStdString()};
    }
    void forget(const QString& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.erase(path.toStdString());
    }
    // The paths asked, in order.
    QStringList requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    void clearRequests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.clear();
    }
    // The body of the last request on a path, as it came over the wire.
    QByteArray lastBody(const QString& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_bodies.find(path.toStdString());
        return found == m_bodies.end() ? QByteArray() : QByteArray::fromStdString(found->second);
    }

private:
    httplib::Server m_http;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::map<std::string, std::pair<std::string, std::string>> m_answers;
    std::map<std::string, std::string> m_bodies;
    QStringList m_requests;
};

} // namespace VokTest
