#pragma once

#include <memory>
#include <mutex>

#include <httplib.h>

#include <QString>
#include <QtTest>

#include "apppref.h"
#include "networkaccessmanager.h"
#include "standinserver.h"
#include "voktest.h"

namespace VokTest {

// The stand-in server in-process on a free loopback port, serving the
// build's stand-in folder (packs, md5 lists, apps) with a store in memory;
// the settings' sync server points at it. When it goes, the network manager
// goes first, with its connections to the server.
class StandinFixture
{
public:
    explicit StandinFixture(StandinOptions options = StandinOptions())
    {
        if (options.root == ".")
            options.root = (binDir() + "/standin").toStdString();
        m_server.reset(new StandinServer(options));
        m_started = m_server->start(0);
        AppPref::instance()->setServerDomain(baseUrl());
    }
    ~StandinFixture()
    {
        NetworkAccessManager::destroyInstance();
        m_server.reset();
    }

    bool started() const { return m_started; }
    StandinServer& server() { return *m_server; }
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const { return QString::fromStdString(m_server->baseUrl()); }
    // A switch for a path, as vokserver's --switch reads it ("500",
    // "stall:200", "redirect:/x" ...); times: how many requests it answers.
    bool setSwitch(const QString& path, const QString& fault, int times = -1)
    {
        StandinSwitch rule;
        if (!StandinSwitch::parse(fault.toStdString(), rule))
            return false;
        rule.times = times;
        m_server->switches().set(path.toStdString(), rule);
        return true;
    }

    // Keeps the path and body of every request the server answers from now
    // on; the server's threads write, the test reads.
    void recordRequests()
    {
        m_server->http().set_logger([this](const httplib::Request& request, const httplib::Response&) {
            std::lock_guard<std::mutex> lock(m_requestsMutex);
            m_requests.append({QString::fromStdString(request.path), QByteArray::fromStdString(request.body)});
            m_languages.append(QString::fromStdString(request.get_header_value("Accept-Language")));
            m_ranges.append(QString::fromStdString(request.get_header_value("Range")));
        });
    }
    QList<QPair<QString, QByteArray>> requests()
    {
        std::lock_guard<std::mutex> lock(m_requestsMutex);
        return m_requests;
    }
    // The Accept-Language of each request kept, in the order of requests().
    QStringList languages()
    {
        std::lock_guard<std::mutex> lock(m_requestsMutex);
        return m_languages;
    }
    // The Range header of each request for the path ("" for none), oldest
    // first.
    QStringList rangesOf(const QString& path)
    {
        std::lock_guard<std::mutex> lock(m_requestsMutex);
        QStringList ranges;
        for (int i = 0; i < m_requests.size(); ++i) {
            if (m_requests.at(i).first == path)
                ranges << m_ranges.at(i);
        }
        return ranges;
    }
    QStringList paths()
    {
        QStringList paths;
        for (const auto& request : requests())
            paths << request.first;
        return paths;
    }
    QList<QByteArray> bodiesOf(const QString& path)
    {
        QList<QByteArray> bodies;
        for (const auto& request : requests()) {
            if (request.first == path)
                bodies << request.second;
        }
        return bodies;
    }

private:
    std::unique_ptr<StandinServer> m_server;
    bool m_started = false;
    std::mutex m_requestsMutex;
    QList<QPair<QString, QByteArray>> m_requests;
    QStringList m_languages;
    QStringList m_ranges;
};

} // namespace VokTest
