#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QImage;

// One skin: a directory of style sheets and images, named by its absolute path
// and, after a "?", the user's options for it (font size level, font family,
// skin colour) as URL query items. Builds the application style sheet from
// its css files and those of the "default" skin, keeps it in a cache file and
// installs it.
class QApplication;

class TovSkin
{
    Q_DECLARE_TR_FUNCTIONS(TovSkin)
public:
    // How long after a build its cache file is written.
    static constexpr int CacheWriteDelayMs = 1000;
    // Writes the cache files of the builds whose time has not yet come, and
    // waits for those being written in the background.
    static void writePendingCaches();

    explicit TovSkin(const QString& name = QString());
    virtual ~TovSkin();

    static QString skinDir();
    static QString langDir();

    bool setName(const QString& name);
    QString name() const { return m_name; }
    QString path() const;
    QString dirName() const;
    bool isNative() const;
    bool isValid() const { return m_valid; }
    bool isFromCache() const { return m_fromCache; }
    QString property(const QString& key) const { return m_properties.value(key); }
    QMap<QString, QString> properties() const { return m_properties; }
    QString css() const { return m_css; }

    static void setNameOption(QString& name, const QString& key, const QString& value);
    static void setFontSizeLevelOption(QString& name, int level);
    static void setFontFamilyOption(QString& name, const QString& family);
    QString option(const QString& key) const;

    static bool usesCustomTitleBar(const TovSkin* skin);
    bool supportColorize() const;
    bool isMultiImage() const;
    int fontSizeLevel() const;
    QString currentFontFamily() const;
    QStringList fontSizeSubLevel(int level) const;
    QString strGetPropertyWithPx(const QString& key) const;
    QString mainWindowBorderWidth() const;
    QString dialogBorderWidth() const;
    QString frameRadiusPadding() const;
    QString mainWindowContentPadding() const;
    QString dialogContentPadding() const;
    QColor skinColor() const;
    QString displayName(const QString& language = QString());
    QStringList searchDirs() const;
    QString findFile(const QString& fileName) const;

    // Reads the cache when it is current, else the skin's files; a build from
    // the files writes the cache CacheWriteDelayMs later.
    bool build();
    bool apply();
    bool buildAndApply();

    // Where the built style sheet of this skin is cached.
    QString cacheFilePath() const;
    // The style sheet with the font variables filled in.
    QString finalCss() const;
    // The first page's style sheet: while held, the files the skin names in
    // its "later_sheets" property are left out of the installed sheet. Qt
    // parses the whole application sheet before it polishes the first
    // widget, and most of it styles pages the first one does not show.
    // TovSkinItemModel::releaseLaterRules() installs the rest.
    static void holdLaterRules(bool held);
    static bool laterRulesHeld();
    QStringList laterSheets() const;
    // The style sheet apply() installs: finalCss() less the held files.
    QString installedCss() const;
    // The colourised copy of an image, as the colourising step paints it.
    static QImage colorizedImage(const QImage& source, const QColor& color);
    // Where the colourised copies of one search directory go.
    QString colorizedOutputDir(const QString& searchDir) const;

private:
    // The palette's link colour from the skin's accent colour.
    void applyLinkColour(QApplication* app) const;
    // The search folders, listed once for a whole build: a style sheet
    // looks up hundreds of files, and each listing reads the folders again.
    QStringList buildSearchDirs() const;
    QStringList candidateCssFiles() const;
    QString loadCssFile(const QString& path, QStringList* includeChain = nullptr);
    bool parseHeaderLine(const QString& line, QString* key, QString* value) const;
    QString expandSkinDirReferences(const QString& css) const;
    QString lookUpReference(const QString& argument) const;
    // A digest of the files a build reads: the search folders' files and the
    // included ones.
    QString sourceStamp(const QStringList& dirs, const QStringList& includes) const;
    bool loadCache();
    void writeCache() const;
    void colorizeImages() const;
    void replaceVariables();
    QString replaceFontVariables(QString css) const;

    bool m_valid = false;
    QString m_name;
    QMap<QString, QString> m_properties;
    QString m_css;
    bool m_fromCache = false;
    // Set while build() runs; empty otherwise.
    QStringList m_buildDirs;
    // The files the last build from the skin's files included, and the
    // digest of what it read: both go into the cache.
    QStringList m_includedFiles;
    QString m_sourceStamp;
};

Q_DECLARE_METATYPE(TovSkin*)
