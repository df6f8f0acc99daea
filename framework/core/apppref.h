#pragma once

#include <atomic>

#include <QMutex>
#include <QStringList>

#include "vokpref.h"
#include "voksingleton.h"

// The application's settings: current user and book, the sync server and the
// content servers, saved passwords, the per-edition settings file, the server
// time offset and the program's data directories. What it needs of the user
// and book tables above it, it asks VokFrameworkHost. destroyInstance()
// drops the object, so that the next instance() reads the settings again.
class AppPref : public VokPref, public VokSingleton<AppPref>
{
    Q_OBJECT
    friend class VokSingleton<AppPref>;
public:
    static QString visitorUserId();
    // The sync server the settings name until the user chooses another.
    static QString defaultServerDomain();

    // Read from worker threads too; returns a copy taken under the lock.
    QString currentUserId() const;
    void setCurrentUserId(const QString& uid);
    QString currentBookId() const;
    void setCurrentBookId(const QString& bookId);
    bool isCurrentBookUnset();
    QString currentUserName() const;
    QString currentUserEmail() const;
    // Kept beside the settings at each sign-in, for when the user's file
    // has lost the account's row.
    void setCurrentUserEmail(const QString& email);
    // The same for the account uid, written only when it differs from what
    // is kept: an account that signed in with an earlier version, which kept
    // no address, has it from the first start with a sound file.
    void keepUserEmail(const QString& uid, const QString& email);

    QString serverDomain() const { return m_serverDomain; }
    void setServerDomain(const QString& domain);
    QString serverName() const { return m_serverName; }
    void setServerName(const QString& name);
    bool isLoadBalanceEnabled() const;
    QString staticServer(const QString& key) const;
    QString voiceServer(const QString& key) const;
    QString randomImageServer() const;
    QStringList staticServers() const { return m_staticServers; }
    QStringList voiceServers() const { return m_voiceServers; }
    QStringList imageServers() const { return m_imageServers; }

    bool autoLogin() const;
    void setAutoLogin(bool on);
    // The current user's saved password: in the secret service when the
    // desktop has one (VokSecretStore), else scrambled in the owner-only
    // settings file. An entry the file still holds moves into the secret
    // service at the first read.
    QString savedPassword() const;
    // The same for any user of this computer (the offline login's check).
    QString savedPasswordOf(const QString& uid) const;
    void setSavedPassword(const QString& password);
    QString authPassword() const;
    void setAuthPassword(const QString& password);

    int timeOffset() const { return m_timeOffset; }
    void setTimeOffset(int seconds) { m_timeOffset = seconds; }

    bool isOnlineMode() const { return m_onlineMode; }
    void setOnlineMode(bool on) { m_onlineMode = on; }

    QVariant settingsFileValue(const QString& key, bool unscramble = false);
    bool isSimplifiedApp();
    int dataVersion();

    QString booksPath();
    QString appsPath();
    QString md5Path();
    QString appDirMd5Path() const;
    QString cachePath();
    QString packsPath();
    QString avatarPath();
    QStringList bookDirs();
    QStringList appDirs();
    QStringList packsDirs();
    QStringList packDirs();
    static QString findExistingFile(const QStringList& dirs, const QString& relativePath);

    QString decryptedValue(const QString& key) const;
    void setEncryptedValue(const QString& key, const QString& text);

    // The scrambling used for stored passwords, exposed for the settings file
    // readers and tests.
    static QString scramble(const QString& text);
    static QString unscramble(const QString& hex);

signals:
    void serverDomainChanged();
    void currentBookChanged();
    void currentUserChanged();

private:
    AppPref();
    void readServerLists();
    QString settingsFilePath() const;
    QString dataBase();

    QString m_serverDomain;
    QString m_serverName;
    std::atomic<int> m_timeOffset{0};
    QStringList m_staticServers;
    QStringList m_voiceServers;
    QStringList m_imageServers;
    // The servers whose content servers take load balancing, read with the
    // lists (a download asks for every file).
    QStringList m_loadBalanced;
    bool m_onlineMode = true;
    // Written on the GUI thread, read by the mems writer, the reminder and the
    // sync threads.
    mutable QMutex m_userMutex;
    QString m_currentUserId;
    QString m_currentBookId;
    int m_simplifiedApp = -1;
};
