#pragma once

#include <QPair>
#include <QString>
#include <QVector>

#include "vokhost.h"

class QObject;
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

// What the framework (the application settings, the shared sound helpers,
// the log page and the main window's menus) asks of the layers above it:
// the user and book tables, the speaker and media pool, the kbase catalogue,
// the account controller, the font dialog and the update window. The
// framework links none of them; the program answers. Each body here is the
// neutral answer, given when nothing is installed.
class VokFrameworkHost : public VokHost<VokFrameworkHost>
{
public:
    // AppPref::currentUserName / currentUserEmail (VokUsers). Neutral: empty.
    virtual QString userName(const QString& uid);
    virtual QString userEmail(const QString& uid);
    // The book of a user with none chosen (VokKalvo). Neutral: empty.
    virtual QString defaultBookId();
    // Records a chosen book beside the settings (VokUserCurrentBook).
    // Neutral: nothing.
    virtual void recordCurrentBook(const QString& uid, const QString& bookId);

    // Vok::stopAllSound: the speaker's current and queued speech
    // (Speaker::cancelSpeakForMe) and every pooled media object that plays
    // (MediaObjectManager::pauseAll). Neutral: nothing.
    virtual void cancelSpeech();
    virtual void pauseAllMedia();

    // The kbases of the catalogue as (object id, integer iid), for
    // Vok::renameVoiceFiles (VokKbases). Neutral: none.
    virtual QVector<QPair<QString, int>> kbaseIds();

    // The account controller, whose loginSucceed() the log page follows
    // (VokSessionController). Neutral: none.
    virtual QObject* accountController();

    // Asks the user for a font family (VokFontDialog); false when the user
    // cancelled. Neutral: false.
    virtual bool chooseFontFamily(QString* family, QWidget* parent);

    // Makes the update window on the first call (window is null then), hands
    // it the request and starts its check; returns the window to keep.
    // Neutral: none.
    virtual QWidget* checkForUpdates(QWidget* window, const VokUpdateRequest& request);
};
