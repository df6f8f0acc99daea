#pragma once

#include <QPair>
#include <QString>
#include <QVector>

#include "vokhost.h"

class QWidget;

// What the program's update window needs to check for a new version.
struct VokUpdateRequest
{
    QString appKey;
    QString appVersion;
    QString appName;
    QString updateUrl;
    bool interactive = false;
};

// What the framework (the application settings, the shared sound helpers and
// the main window's menus) asks of the layers above it: the user and book
// tables, the speaker and media pool, the kbase catalogue, the font dialog
// and the update window. The framework links none of them; the program
// answers every question (app/programhosts.cpp), and VokNeutralFrameworkHost
// holds the answers given while nothing is installed.
class VokFrameworkHost : public VokHost<VokFrameworkHost>
{
public:
    // AppPref::currentUserName / currentUserEmail (VokUsers).
    virtual QString userName(const QString& uid) = 0;
    virtual QString userEmail(const QString& uid) = 0;
    // The book of a user with none chosen (VokKalvo).
    virtual QString defaultBookId() = 0;
    // Records a chosen book beside the settings (VokUserCurrentBook).
    virtual void recordCurrentBook(const QString& uid, const QString& bookId) = 0;

    // Vok::stopAllSound: the speaker's current and queued speech
    // (Speaker::cancelSpeakForMe) and every pooled media object that plays
    // (MediaObjectManager::pauseAll).
    virtual void cancelSpeech() = 0;
    virtual void pauseAllMedia() = 0;

    // The kbases of the catalogue as (object id, integer iid), for
    // Vok::renameVoiceFiles (VokKbases).
    virtual QVector<QPair<QString, int>> kbaseIds() = 0;

    // Asks the user for a font family (VokFontDialog); false when the user
    // cancelled.
    virtual bool chooseFontFamily(QString* family, QWidget* parent) = 0;

    // Makes the update window on the first call (window is null then), hands
    // it the request and starts its check; returns the window to keep.
    virtual QWidget* checkForUpdates(QWidget* window, const VokUpdateRequest& request) = 0;

    // The neutral answers (VokNeutralFrameworkHost).
    static VokFrameworkHost& neutral();
};
