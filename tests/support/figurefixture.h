#pragma once

#include <QDir>
#include <QMap>
#include <QVariant>

#include "fixturedata.h"
#include "vokremindercontroller.h"
#include "voktest.h"
#include "vokworkerregistry.h"

// ---- Builders for the tests of the learning figures ----
// Header only: the figure tests link the widgets and the reminder thread.
namespace VokTest {

// Counts as the reminder thread sends them: rank -> (count, name).
inline QVariant rankCounts(const QMap<int, int>& values)
{
    VokRankCountMap map;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        map.insert(it.key(), {it.value(), QStringLiteral("rank %1").arg(it.key())});
    return QVariant::fromValue(map);
}

// Sets a key in every distribution file of a program folder (a
// DataFixture::ProgramSetup for an edition).
inline void setEditionValue(const QString& programDir, const QString& key, const QString& value)
{
    for (const QString& file : QDir(programDir).entryList({"settings*.txt"}, QDir::Files))
        setIniValue(programDir + "/" + file, key, value);
}

inline void simplifiedEdition(const QString& programDir)
{
    setEditionValue(programDir, QStringLiteral("simplifiedApp"), QStringLiteral("true"));
}

// A fresh reminder controller, never started unless the test starts it:
// widgets' requests only queue. The settings answer from the tables.
inline void freshReminder()
{
    answerSettingsFromTables();
    VokReminderController::destroyInstance();
    VokWorkerRegistry::destroyInstance();
}

} // namespace VokTest
