#pragma once

#include <functional>

#include <QPair>
#include <QString>
#include <QVector>

class QObject;

// What the shared widget helpers and framework pages need of the layers above
// the framework (the speaker and media pool of the learning engine, the kbase
// catalogue of the data store, the account controller). The framework links
// none of them: the program installs these at start-up. An unset hook gives
// the neutral answer written beside it.
struct VokWidgetHooks
{
    // Stops the speaker's current and queued speech (Speaker::cancelSpeakForMe).
    // Unset: nothing.
    std::function<void()> cancelSpeech;

    // Pauses every pooled media object that is playing
    // (MediaObjectManager::pauseAll). Unset: nothing.
    std::function<void()> pauseAllMedia;

    // The kbases of the catalogue as (object id, integer iid)
    // (VokKbases::kbases). Unset: none.
    std::function<QVector<QPair<QString, int>>()> kbaseIds;

    // The account controller, whose loginSucceed() pages follow
    // (VokSessionController::instance). Unset: none.
    std::function<QObject*()> accountController;

    // The signed-in user's id (AppPref::currentUserId). Unset: empty.
    std::function<QString()> currentUserId;

    static VokWidgetHooks& instance();
    // Back to the unset state (for tests).
    static void reset();
};
