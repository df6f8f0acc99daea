#pragma once

#include <atomic>

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariant>

class QSettings;
class QTimer;

// The framework's settings object: the distribution file beside the program,
// the persistent key/value store (every key under "Settings/") and the
// program's directories. One object lives for the whole process.
class VokPref : public QObject
{
    Q_OBJECT
public:
    explicit VokPref(QObject* parent = nullptr);
    ~VokPref() override;

    // The settings object of the running program (the first one made, unless
    // the application names another).
    static VokPref* current();
    static void setCurrent(VokPref* pref);

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    bool setValue(const QString& key, const QVariant& value, bool sync = false);
    void remove(const QString& key);
    void sync();

    QString appKey() const { return m_appKey; }
    QString iniAppKey() const { return m_iniAppKey; }
    QString updateUrl() const { return m_updateUrl; }
    int clientId() const { return m_clientId; }
    QString customizeCode() const { return m_customizeCode; }
    QString appVersion() const { return m_appVersion; }
    bool isJapaneseEdition() const;

    QString language() const { return m_language; }
    void setLanguage(const QString& language) { m_language = language; }
    QString currentSkin() const { return m_currentSkin; }
    void setCurrentSkin(const QString& skin) { m_currentSkin = skin; }
    QString productSiteUrl() const { return m_productSiteUrl; }
    void setProductSiteUrl(const QString& url) { m_productSiteUrl = url; }
    QVariant runtimeValue(const QString& key, const QVariant& defaultValue = QVariant()) const;
    // A key of the distribution file, read from the file each time.
    QVariant distributionValue(const QString& key, const QVariant& defaultValue = QVariant()) const;

    QString appName();
    QString programBaseName();
    QString displayVersion() const;
    bool isBetaVersion() const;

    QString dataDir();
    QString rootDir();
    // The program's spool: this copy's own folder "run-<pid>" inside
    // "<temp>/<app name>-<uid>" when that is a private folder of this user's
    // (made with mode 0700), else inside a private folder of that name under
    // the runtime or cache folder; empty when none can be had. Two copies of
    // the program under one account share the outer folder, never their own.
    // Files in it are written for the owner alone.
    QString tempDir();
    QString skinTempDir();
    static bool removeDir(const QString& path);

    // The distribution file that was read (empty when none exists).
    QString distributionFile() const { return m_distributionFile; }
    // Where the store keeps its values (for tests and diagnostics).
    QString storeFileName() const;

    static QString findDistributionFile(const QString& appDir, const QString& baseName);

    // How long a value set without asking for a write waits before the store
    // writes it: the values a start sets reach the disk after its first page
    // has drawn, and several set together are written once.
    static constexpr int WriteDelayMs = 500;

protected:
    // Holds back the store's own write request until the delay is over.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readDistributionFile();
    void openStore(const QString& applicationName);
    void delayStoreWrites();
    void adoptFormerStore(const QString& application);
    void adoptFormerDataDir(const QString& dir);
    void protectStoreFile() const;
    void writeInBackground();
    bool hasDistributionDataDir();

    QSettings* m_store = nullptr;
    // Ends the delay on the thread of the store.
    QTimer* m_writeTimer = nullptr;
    // Does the delayed write: it waits for the disk, which must not hold up
    // the window. One thread, so writes keep their order.
    QThreadPool m_writer;
    std::atomic<bool> m_writeQueued{false};
    // One QSettings object serves every thread (the writer, the reminder and
    // the sync threads read settings too); it is not thread-safe by itself.
    mutable QMutex m_storeMutex;
    // The values read of the store, each with whether it was there: the
    // data folder, the cache mode and the pack folders ask on every look
    // for a file. Any write, removal or sync (which may read another
    // copy's writes) drops them all, under the store's lock.
    struct KeptValue
    {
        bool present = false;
        QVariant value;
    };
    mutable QHash<QString, KeptValue> m_keptValues;
    // The program folder whose distribution data folder was found: it is
    // part of the installation and stays while the program runs. Not kept
    // while missing, so a folder made after the first look is taken.
    QString m_distributionDataDirOf;
    mutable QMutex m_distributionMutex;
    QString m_vendor;
    bool m_formerDataRead = false;
    QString m_productSiteUrl;
    QString m_appName;
    QString m_programBaseName;
    QString m_appVersion;
    QString m_rootDir;
    QString m_iniAppKey;
    QString m_updateUrl;
    QString m_appKey;
    QString m_language;
    QString m_currentSkin;
    int m_clientId = 0;
    QString m_customizeCode;
    QMap<QString, QVariant> m_runtimeValues;
    QString m_distributionFile;
    QString m_commonAppData;
};
