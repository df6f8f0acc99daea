#pragma once

#include <memory>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "fixturedata.h"
#include "standinfixture.h"
#include "voksessioncontroller.h"

// Small pieces the sync tests share: zips made on the spot, form bodies
// read back as the server reads them, and the demo user's login.
namespace VokTest {

using ZipEntries = QList<QPair<QString, QByteArray>>;

inline bool writeZip(const QString& path, const ZipEntries& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& entry : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first))
            || file.write(entry.second) != entry.second.size())
            return false;
        file.close();
    }
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a zip of these entries.
inline QByteArray zipOf(const ZipEntries& entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("z.zip");
    return writeZip(path, entries) ? readFile(path) : QByteArray();
}

// The fields of a form body, decoded as the server decodes them.
inline QUrlQuery formOf(const QByteArray& body)
{
    QByteArray text = body;
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

// Signs the stand-in server's demo user in through the account controller;
// true once the login succeeded.
inline bool signInDemo()
{
    QSignalSpy succeeded(VokSessionController::instance(), &VokSessionController::loginSucceed);
    if (!VokSessionController::instance()->login("demo@example.com", "demo1234", QString(), false))
        return false;
    return QTest::qWaitFor([&] { return succeeded.count() == 1; }, 10000);
}

// A fresh data folder, the stand-in server in-process and its demo user
// signed in; true when all of it is up. The test's cleanup resets both.
inline bool startDemoSession(std::unique_ptr<DataFixture>& fixture, std::unique_ptr<StandinFixture>& standin)
{
    VokSessionController::destroyInstance();
    fixture.reset();
    fixture.reset(new DataFixture(AppPref::visitorUserId()));
    answerSettingsFromTables();
    standin.reset(new StandinFixture);
    return standin->started() && signInDemo();
}

} // namespace VokTest
