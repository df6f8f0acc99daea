// A small online-service client: it answers update information for the
// programs from a source a developer controls.
//
//  - "file:///path/update.ini": group [<app key>] or [update] with the keys
//    number, url, description, version, importance; in the group [library],
//    "fail_init=true" makes the initialisation fail and "delay_ms=N" makes
//    every answer take N milliseconds (a slow service).
//  - "http://host:port/path": GET path?app_key=&version=&lang= answering a
//    JSON object with the same keys.
//  - any other address fails the initialisation.

#include <string>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "vokupdateinfo.h"

#define ZEZOZODIV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
QUrl g_service;

enum Result { Ok = 0, NotInitialised = 1, Unreachable = 2, BadReply = 3, BadAddress = 4 };

void fill(VokUpdateInfo* info, const QVariantMap& reply)
{
    info->clear();
    info->fields[1] = reply.value("number").toString().toStdString();
    info->fields[2] = reply.value("url").toString().toStdString();
    info->fields[3] = reply.value("description").toString().toStdString();
    info->fields[6] = reply.value("version").toString().toStdString();
    info->fields[7] = reply.value("importance").toString().toStdString();
}

int fromFile(const QString& appKey, VokUpdateInfo* info)
{
    const QString path = g_service.toLocalFile();
    if (!QFile::exists(path))
        return Unreachable;
    QSettings file(path, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    const int delay = file.value("library/delay_ms").toInt();
    if (delay > 0)
        QThread::msleep(static_cast<unsigned long>(delay));
    const QString group = file.childGroups().contains(appKey) ? appKey : QStringLiteral("update");
    file.beginGroup(group);
    QVariantMap reply;
    for (const QString& key : file.childKeys())
        reply.insert(key, file.value(key));
    fill(info, reply);
    return Ok;
}

int fromServer(const QString& appKey, const QString& version, const QString& language, VokUpdateInfo* info)
{
    QUrl url = g_service;
    QUrlQuery query;
    query.addQueryItem("app_key", appKey);
    query.addQueryItem("version", version);
    query.addQueryItem("lang", language);
    url.setQuery(query);

    // Runs on the caller's worker thread with an event loop of its own.
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(10000);
    loop.exec();
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        reply->abort();
        delete reply;
        return Unreachable;
    }
    const QJsonDocument json = QJsonDocument::fromJson(reply->readAll());
    delete reply;
    if (!json.isObject())
        return BadReply;
    fill(info, json.object().toVariantMap());
    return Ok;
}
} // namespace

ZEZOZODIV_EXPORT int zezozodiv_init(const char* serviceAddress)
{
    const QUrl url(QString::fromUtf8(serviceAddress ? serviceAddress : ""));
    if (url.isLocalFile()) {
        QSettings file(url.toLocalFile(), QSettings::IniFormat);
        if (file.value("library/fail_init").toBool())
            return BadAddress;
    } else if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        return BadAddress;
    }
    g_service = url;
    return Ok;
}

// The arguments are taken by value as the client library's interface has it.
ZEZOZODIV_EXPORT int zezozodiv__getUpdateInfo(std::string appKey, std::string appVersion, std::string language,
                                              VokUpdateInfo* info)
{
    if (!g_service.isValid())
        return NotInitialised;
    if (!info)
        return BadReply;
    const QString key = QString::fromStdString(appKey);
    if (g_service.isLocalFile())
        return fromFile(key, info);
    return fromServer(key, QString::fromStdString(appVersion), QString::fromStdString(language), info);
}
