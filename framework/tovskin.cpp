#include "tovskin.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QSaveFile>
#include <QStyle>
#include <QStyleFactory>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include "vokdebuglog.h"
#include "vokfontfallback.h"
#include "vokpref.h"
#include "vokutils.h"

namespace {

const char* const HeaderOpen = "/*<--";
const char* const HeaderClose = "-->*/";
const char* const CssVersionKey = "__css_version";
// What the cached sheet was built from: a digest of the skin's files and the
// files they include, and the included files by name (they may lie outside
// the search folders).
const char* const CssSourcesKey = "__css_sources";
const char* const CssIncludesKey = "__css_includes";
const QChar IncludeSeparator = QLatin1Char('|');
// Includes nest at most this deep; a skin that includes itself stops here.
constexpr int MaxIncludeDepth = 16;
// Each file's rules in the built sheet begin with this comment and the
// file's name, so the sheet, cached or not, can be installed without some
// of its files.
const char* const FileMarkOpen = "/*@file ";
const char* const FileMarkClose = "*/";
const char* const LaterSheetsKey = "later_sheets";

bool s_laterRulesHeld = false;

QString fileMark(const QString& path)
{
    return QLatin1String(FileMarkOpen) + QFileInfo(path).fileName() + QLatin1String(FileMarkClose) + QLatin1Char('\n');
}

// The sheet without the rules of the named files.
QString withoutFiles(const QString& css, const QStringList& files)
{
    const QLatin1String open(FileMarkOpen);
    QString result;
    result.reserve(css.size());
    bool keep = true;
    int from = 0;
    while (from < css.size()) {
        const int mark = css.indexOf(open, from);
        const int end = mark < 0 ? css.size() : mark;
        if (keep)
            result += css.midRef(from, end - from);
        if (mark < 0)
            break;
        const int nameAt = mark + open.size();
        const int close = css.indexOf(QLatin1String(FileMarkClose), nameAt);
        if (close < 0)
            break;
        keep = !files.contains(css.mid(nameAt, close - nameAt));
        from = close + int(qstrlen(FileMarkClose));
    }
    return result;
}

// A header line without its /* comments */. The header is read by hand,
// here and in isIncludeLine(): a regular expression would load the
// expression compiler at every start for a few short lines.
QString withoutComments(QString text)
{
    int start = 0;
    while ((start = text.indexOf(QLatin1String("/*"), start)) >= 0) {
        const int end = text.indexOf(QLatin1String("*/"), start + 2);
        if (end < 0)
            break;
        text.remove(start, end + 2 - start);
    }
    return text;
}

// Whether a header line names a style sheet to include: #include, blanks,
// then a name in double quotes of letters, digits, "_", blanks, dots and
// slashes.
bool isIncludeLine(const QString& line)
{
    const QLatin1String directive("#include");
    if (!line.startsWith(directive))
        return false;
    int at = directive.size();
    while (at < line.size() && (line.at(at) == QLatin1Char(' ') || line.at(at) == QLatin1Char('\t')))
        ++at;
    if (at >= line.size() || line.at(at) != QLatin1Char('"'))
        return false;
    for (++at; at < line.size(); ++at) {
        const QChar c = line.at(at);
        if (c == QLatin1Char('"'))
            return true;
        const bool allowed = c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(' ')
                             || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\');
        if (!allowed)
            return false;
    }
    return false;
}

void logFailure(int line, const char* function)
{
    writeDebugFailure("tovskin", line, function);
    writeDebugLog("\n");
}

QString queryPart(const QString& name)
{
    const int at = name.indexOf(QLatin1Char('?'));
    return at < 0 ? QString() : name.mid(at + 1);
}

QString lastComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.section(QLatin1Char('/'), -1);
}

// The version tag of the operating system in the names of the css variants;
// the tags name Windows releases only.
QString versionTag()
{
    return QStringLiteral("_unknown_version");
}

QString appVersion()
{
    const VokPref* pref = Vok::settings();
    return pref ? pref->appVersion() : QString();
}

} // namespace

TovSkin::TovSkin(const QString& name)
{
    setName(name);
}

TovSkin::~TovSkin() = default;

QString TovSkin::skinDir()
{
    return Vok::clientsDistPath(QStringLiteral("/skin"));
}

QString TovSkin::langDir()
{
    return Vok::clientsDistPath(QStringLiteral("/lang"));
}

bool TovSkin::setName(const QString& name)
{
    if (name == m_name)
        return false;
    m_name = name;
    m_valid = true;
    return true;
}

QString TovSkin::path() const
{
    return m_name.section(QLatin1Char('?'), 0, 0);
}

QString TovSkin::dirName() const
{
    return lastComponent(path());
}

bool TovSkin::isNative() const
{
    const QString p = path();
    return p.isEmpty() || lastComponent(p) == QLatin1String("native");
}

QString TovSkin::option(const QString& key) const
{
    return QUrlQuery(queryPart(m_name)).queryItemValue(key, QUrl::FullyDecoded);
}

void TovSkin::setNameOption(QString& name, const QString& key, const QString& value)
{
    QUrlQuery query(queryPart(name));
    QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    bool replaced = false;
    for (auto& item : items) {
        if (item.first == key) {
            item.second = value;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        items.append({key, value});
    QStringList pairs;
    for (const auto& item : items)
        pairs << QString::fromUtf8(QUrl::toPercentEncoding(item.first)) + QLatin1Char('=')
                     + QString::fromUtf8(QUrl::toPercentEncoding(item.second));
    name = name.section(QLatin1Char('?'), 0, 0) + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

void TovSkin::setFontSizeLevelOption(QString& name, int level)
{
    setNameOption(name, QStringLiteral("font_size_level"), QString::number(level));
}

void TovSkin::setFontFamilyOption(QString& name, const QString& family)
{
    setNameOption(name, QStringLiteral("font_family"), family);
}

bool TovSkin::usesCustomTitleBar(const TovSkin* skin)
{
    if (!skin || skin->isNative())
        return false;
    return skin->property(QStringLiteral("systitlebar")) == QLatin1String("false");
}

bool TovSkin::supportColorize() const
{
    return property(QStringLiteral("support_colorize")).compare("true", Qt::CaseInsensitive) == 0;
}

bool TovSkin::isMultiImage() const
{
    return property(QStringLiteral("multi_image")).compare("true", Qt::CaseInsensitive) == 0;
}

int TovSkin::fontSizeLevel() const
{
    const int fromOption = option(QStringLiteral("font_size_level")).toInt();
    int level = fromOption;
    if (fromOption < 1 || fromOption > 5) {
        const int fromProperty = property(QStringLiteral("font_size_level")).toInt();
        level = fromProperty != 0 ? fromProperty : fromOption;
    }
    return qBound(1, level, 5);
}

QString TovSkin::currentFontFamily() const
{
    QString family = option(QStringLiteral("font_family"));
    if (family.isEmpty())
        family = property(QStringLiteral("font_family"));
    if (family.isEmpty()) {
        // The desktop's own interface font takes the place of the menu font
        // of the Windows metrics.
        family = VokFontFallback::desktopFamily();
        if (family.isEmpty())
            logFailure(__LINE__, "TovSkin::currentFontFamily");
    }
    return family;
}

QStringList TovSkin::fontSizeSubLevel(int level) const
{
    level = qBound(1, level, 5);
    const QString value = property(QStringLiteral("font_size_level") + QString::number(level));
    if (value.isEmpty())
        return {};
    QStringList sizes = value.split(QLatin1Char(','), Qt::KeepEmptyParts);
    while (sizes.size() < 5)
        sizes.append(sizes.last());
    return sizes;
}

QString TovSkin::strGetPropertyWithPx(const QString& key) const
{
    const QString value = property(key);
    const QStringList parts = value.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 4) {
        logFailure(__LINE__, "TovSkin::strGetPropertyWithPx");
        return QString();
    }
    if (parts.first().contains(QLatin1String("px")))
        return value;
    return parts.at(0) + "px " + parts.at(1) + "px " + parts.at(2) + "px " + parts.at(3) + "px";
}

QString TovSkin::mainWindowBorderWidth() const
{
    return strGetPropertyWithPx(QStringLiteral("mainwindow_border_width"));
}

QString TovSkin::dialogBorderWidth() const
{
    return strGetPropertyWithPx(QStringLiteral("dialog_border_width"));
}

QString TovSkin::frameRadiusPadding() const
{
    return strGetPropertyWithPx(QStringLiteral("frame_radius_padding"));
}

QString TovSkin::mainWindowContentPadding() const
{
    return "url(" + property(QStringLiteral("mainwindow_content_padding")) + ")";
}

QString TovSkin::dialogContentPadding() const
{
    return "url(" + property(QStringLiteral("dialog_content_padding")) + ")";
}

QColor TovSkin::skinColor() const
{
    QString value = option(QStringLiteral("skin_color"));
    if (value.isEmpty())
        return QColor();
    if (value.startsWith(QLatin1Char('_')))
        value[0] = QLatin1Char('#');
    return QColor(value);
}

QString TovSkin::displayName(const QString& language)
{
    const QString key = language.isEmpty() ? QStringLiteral("name") : "name_" + language;
    if (isNative())
        return tr("Default Skin");
    QString result = property(key);
    if (result.isEmpty() && key != QLatin1String("name"))
        result = property(QStringLiteral("name"));
    if (!result.isEmpty())
        return result;

    const QStringList dirs = searchDirs();
    for (const QString& dir : dirs) {
        if (!dir.endsWith(QLatin1String("/common")))
            continue;
        QFile file(dir + "/skin.css");
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        in.setCodec("UTF-8");
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line == QLatin1String(HeaderClose))
                break;
            QString k;
            QString v;
            if (parseHeaderLine(line, &k, &v) && k == key) {
                result = v;
                m_properties.insert(key, v);
                break;
            }
        }
    }
    return result;
}

QStringList TovSkin::searchDirs() const
{
    const QString skinPath = path();
    if (skinPath.isEmpty())
        return {};
    QStringList bases;
    // The sibling "default" is found by name, as Windows resolves "..", even
    // where the skin's own folder is missing.
    if (!skinPath.endsWith(QLatin1String("/default")))
        bases << QDir::cleanPath(skinPath + "/../default");
    bases << skinPath;

    QStringList common;
    QStringList main;
    for (const QString& base : bases) {
        const QDir dir(base);
        const QFileInfoList subdirs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                        QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& sub : subdirs) {
            if (sub.fileName().toLower() == QLatin1String("common"))
                common << sub.absoluteFilePath();
            else
                main << sub.absoluteFilePath();
        }
        main << dir.absolutePath();
    }
    return common + main;
}

QStringList TovSkin::buildSearchDirs() const
{
    return m_buildDirs.isEmpty() ? searchDirs() : m_buildDirs;
}

QString TovSkin::findFile(const QString& fileName) const
{
    const QStringList dirs = buildSearchDirs();
    for (int i = dirs.size() - 1; i >= 0; --i) {
        const QString candidate = dirs.at(i) + "/" + fileName;
        if (!QFileInfo::exists(candidate))
            continue;
        // Paths inside the program folder are written relative to it, so a
        // cached style sheet stays right when the installation moves.
        QString result = candidate;
        result.replace(Vok::applicationDir() + "/", QString(), Qt::CaseInsensitive);
        return result;
    }
    return QString();
}

QStringList TovSkin::candidateCssFiles() const
{
    const QString platform = Vok::platformName();
    const QString locale = QLocale::system().name().toLower();
    const QString tag = versionTag();
    QStringList files;
    const QStringList dirs = buildSearchDirs();
    for (const QString& dir : dirs) {
        files << dir + "/skin.css" << dir + "/skin_" + platform + ".css"
              << dir + "/skin_" + platform + "_" + locale + ".css" << dir + "/skin_" + tag + ".css"
              << dir + "/skin_" + tag + "_" + locale + ".css";
    }
    return files;
}

bool TovSkin::parseHeaderLine(const QString& line, QString* key, QString* value) const
{
    const QString text = withoutComments(line);
    const int at = text.indexOf(QLatin1Char('='));
    if (at < 0)
        return false;
    *key = text.left(at).trimmed();
    if (key->isEmpty())
        return false;
    QString v = text.mid(at + 1).trimmed();
    if (v.startsWith(QLatin1Char('"')))
        v.remove(0, 1);
    if (v.endsWith(QLatin1Char('"')))
        v.chop(1);
    *value = v;
    return true;
}

QString TovSkin::loadCssFile(const QString& path, QStringList* includeChain)
{
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();

    const QString baseDir = QFileInfo(path).absolutePath();
    // The file is read whole and its lines are looked at in place: a line by
    // line read of the style sheets took most of a first start's skin build.
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(QChar::ByteOrderMark)))
        text.remove(0, 1);
    QString result;
    result.reserve(text.size() + text.size() / 16);
    result.append(fileMark(path));
    QStringList includes;
    bool inHeader = false;
    bool closed = false;
    int from = 0;
    while (from < text.size()) {
        int end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        const QStringRef line = text.midRef(from, end - from).trimmed();
        from = end + 1;
        if (line == QLatin1String(HeaderClose)) {
            closed = true;
            break;
        }
        if (!inHeader) {
            if (line == QLatin1String(HeaderOpen))
                inHeader = true;
            else
                result.append(line).append(QLatin1String("\r\n"));
            continue;
        }
        const QString headerLine = line.toString();
        QString key;
        QString value;
        if (parseHeaderLine(headerLine, &key, &value)) {
            m_properties.insert(key, value);
            continue;
        }
        if (isIncludeLine(headerLine)) {
            const QString name = headerLine.section(QLatin1Char('"'), 1, 1);
            if (!name.isEmpty())
                includes << QFileInfo(baseDir + "/" + name).absoluteFilePath();
        }
    }
    if (closed && from < text.size())
        result.append(text.midRef(from));

    if (isMultiImage()) {
        result.remove(QStringLiteral("@x*"));
        result.remove(QStringLiteral("@x"));
    }
    result = expandSkinDirReferences(result);

    // A skin that includes itself, directly or round a loop, would never end.
    QStringList chain = includeChain ? *includeChain : QStringList();
    chain << QFileInfo(path).absoluteFilePath();
    for (const QString& included : qAsConst(includes)) {
        if (chain.contains(included) || chain.size() >= MaxIncludeDepth) {
            qWarning("TovSkin::loadCssFile skipped the include loop at %s", qPrintable(included));
            continue;
        }
        if (!m_includedFiles.contains(included))
            m_includedFiles << included;
        result += loadCssFile(included, &chain);
    }
    return result;
}

QString TovSkin::expandSkinDirReferences(const QString& css) const
{
    static const QString token = QStringLiteral("$SKIN_DIR");
    QString text = css;
    int pos = 0;
    while ((pos = text.indexOf(token, pos)) >= 0) {
        const int open = pos + token.size();
        if (open >= text.size() || text.at(open) != QLatin1Char('(')) {
            pos = open;
            continue;
        }
        const int close = text.indexOf(QLatin1Char(')'), open + 1);
        if (close < 0)
            break;
        const QString argument = text.mid(open + 1, close - open - 1);
        const QString replacement = argument.isEmpty() ? QString() : lookUpReference(argument);
        text.replace(pos, close - pos, replacement);
        pos += replacement.size();
    }
    return text;
}

QString TovSkin::lookUpReference(const QString& argument) const
{
    const QString found = findFile(argument);
    if (!found.isEmpty())
        return found;
    if (!argument.contains(QLatin1Char(',')))
        return QStringLiteral("none");
    QStringList results;
    const QStringList parts = argument.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const QString path = findFile(name);
        results << (path.isEmpty() ? QStringLiteral("none") : path);
    }
    return results.join(QLatin1Char(','));
}

QString TovSkin::cacheFilePath() const
{
    VokPref* pref = Vok::settings();
    if (!pref || path().isEmpty())
        return QString();
    QString base = pref->dataDir();
    if (Vok::isCacheMode())
        base += "/cache";
    return base + "/" + dirName() + ".css";
}

QString TovSkin::sourceStamp(const QStringList& dirs, const QStringList& includes) const
{
    // Every file of the search folders counts, not only the style sheets: a
    // picture added to a folder changes what "$SKIN_DIR" references find, and
    // a changed picture needs colouring again. Names, sizes and times are
    // enough to tell an installed or edited file; nothing is read.
    QCryptographicHash hash(QCryptographicHash::Md5);
    const auto add = [&hash](const QFileInfo& info) {
        hash.addData(info.absoluteFilePath().toUtf8());
        if (info.exists()) {
            hash.addData(QByteArray::number(info.size()) + ' '
                         + QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
        }
        hash.addData("\n", 1);
    };
    // The variants read depend on the system's language.
    hash.addData(QLocale::system().name().toUtf8() + '\n');
    for (const QString& dir : dirs) {
        hash.addData(dir.toUtf8() + ":\n");
        const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& info : files)
            add(info);
    }
    for (const QString& include : includes)
        add(QFileInfo(include));
    return QString::fromLatin1(hash.result().toHex());
}

bool TovSkin::loadCache()
{
    const QString file = cacheFilePath();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    for (const char* key : {CssVersionKey, CssSourcesKey, CssIncludesKey})
        m_properties.remove(QLatin1String(key));
    QString css = loadCssFile(file);
    // The cache file's own mark: the marks of the skin's files follow it.
    if (css.startsWith(fileMark(file)))
        css.remove(0, fileMark(file).size());
    // A sheet built by another version, or from files that have changed
    // since (a new installation, an edited skin), is built again.
    const QStringList includes = property(QLatin1String(CssIncludesKey)).split(IncludeSeparator, Qt::SkipEmptyParts);
    if (property(QLatin1String(CssVersionKey)) != appVersion()
        || property(QLatin1String(CssSourcesKey)) != sourceStamp(searchDirs(), includes)) {
        m_fromCache = false;
        return false;
    }
    m_css = css;
    m_valid = true;
    m_fromCache = true;
    return true;
}

namespace {
// The cache files written after a while, by path: a later build of a skin
// replaces its earlier one's file before either is written.
QMap<QString, std::function<void()>>& pendingCacheWrites()
{
    static QMap<QString, std::function<void()>> writes;
    return writes;
}

// Writes the cache files off the GUI thread: each write waits for the disk.
// One thread, so two writes of one file land in the order they were made.
QThreadPool& cacheWriter()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

void startPendingCacheWrites()
{
    const QMap<QString, std::function<void()>> writes = std::exchange(pendingCacheWrites(), {});
    cacheWriter().start([writes] {
        for (const auto& write : writes)
            write();
    });
}
} // namespace

void TovSkin::writeCache() const
{
    const QString file = cacheFilePath();
    if (file.isEmpty())
        return;
    auto write = [file, properties = m_properties, css = m_css, version = appVersion(), sources = m_sourceStamp,
                  includes = m_includedFiles.join(IncludeSeparator)] {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return;
        QString text = QLatin1String(HeaderOpen) + "\n" + CssVersionKey + "=" + version + "\n" + CssSourcesKey + "="
                       + sources + "\n" + CssIncludesKey + "=" + includes + "\n";
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            if (!it.key().startsWith(QLatin1String("__")))
                text += it.key() + "=" + it.value() + "\n";
        }
        text += QLatin1String(HeaderClose) + "\n" + css;
        out.write(text.toUtf8());
        out.commit();
    };
    // The cache only spares the next start this build: it is written once
    // the first page has drawn, not before it (its write waits for the disk).
    QMap<QString, std::function<void()>>& pending = pendingCacheWrites();
    const bool scheduled = !pending.isEmpty();
    pending.insert(file, write);
    if (!QCoreApplication::instance())
        writePendingCaches();
    else if (!scheduled)
        QTimer::singleShot(CacheWriteDelayMs, QCoreApplication::instance(), startPendingCacheWrites);
}

void TovSkin::writePendingCaches()
{
    // Writes already handed to the writer land first.
    cacheWriter().waitForDone();
    const QMap<QString, std::function<void()>> writes = std::exchange(pendingCacheWrites(), {});
    for (const auto& write : writes)
        write();
}

QImage TovSkin::colorizedImage(const QImage& source, const QColor& color)
{
    // Grey and screen work on the plain colour of each pixel; its alpha is
    // put back afterwards. Working on premultiplied values would darken the
    // soft edges once for the premultiplication and again for the alpha.
    const bool alpha = source.hasAlphaChannel();
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    QImage screened(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const int g = qGray(src.pixel(x, y));
            screened.setPixel(x, y, qRgb(g, g, g));
        }
    }
    {
        QPainter painter(&screened);
        painter.setCompositionMode(QPainter::CompositionMode_Screen);
        painter.fillRect(screened.rect(), color);
    }
    if (!alpha)
        return screened;
    // The screened picture keeps the outline of the source: its alpha comes
    // back pixel by pixel.
    QImage result(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = screened.pixel(x, y);
            result.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), qAlpha(src.pixel(x, y))));
        }
    }
    return result;
}

QString TovSkin::colorizedOutputDir(const QString& searchDir) const
{
    const QString tag = "_" + skinColor().name().mid(1);
    const QString root = QDir(skinDir()).absolutePath();
    const QString dir = QDir(searchDir).absolutePath();
    QString relative;
    if (dir.startsWith(root + "/"))
        relative = dir.mid(root.size() + 1);
    QString out;
    if (relative.isEmpty())
        out = tag;
    else if (relative.contains(QLatin1Char('/')))
        out = relative.insert(relative.indexOf(QLatin1Char('/')), tag);
    else
        out = relative + tag;
    VokPref* pref = Vok::settings();
    const QString temp = pref ? pref->skinTempDir() : QDir::tempPath();
    return temp + "/" + out;
}

void TovSkin::colorizeImages() const
{
    const QColor color = skinColor();
    if (!supportColorize() || !color.isValid() || color.alpha() == 0)
        return;
    const QStringList dirs = searchDirs();
    for (const QString& dir : dirs) {
        if (!QFileInfo(dir).isDir())
            continue;
        const QString outDir = colorizedOutputDir(dir);
        QDir().mkpath(outDir);
        const QFileInfoList images = QDir(dir).entryInfoList({QStringLiteral("*_c.png")}, QDir::Files,
                                                             QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& image : images) {
            const QImage source(image.absoluteFilePath());
            if (source.isNull())
                continue;
            colorizedImage(source, color).save(outDir + "/" + image.fileName());
        }
    }
}

namespace {

// Each "$" followed by a colour key takes the key's value, the longest key
// first where one begins another ($COLOR_AB is not $COLOR_A and "B"). One
// pass over the sheet: a pass per key read the whole sheet some fifty times
// on every start without a cached sheet.
QString replaceColorKeys(const QString& css, const QStringList& keysLongestFirst,
                         const QMap<QString, QString>& properties)
{
    static const QLatin1String prefix("$COLOR_");
    QString result;
    result.reserve(css.size());
    int from = 0;
    int at = 0;
    while ((at = css.indexOf(prefix, from)) >= 0) {
        const QStringRef name = css.midRef(at + 1);
        auto key = std::find_if(keysLongestFirst.cbegin(), keysLongestFirst.cend(),
                                [&name](const QString& k) { return name.startsWith(k); });
        result += css.midRef(from, at - from);
        if (key == keysLongestFirst.cend()) {
            result += prefix;
        } else {
            result += properties.value(*key);
            at += int(key->size()) + 1 - prefix.size();
        }
        from = at + prefix.size();
    }
    result += css.midRef(from);
    return result;
}

} // namespace

void TovSkin::replaceVariables()
{
    QStringList colorKeys;
    for (auto it = m_properties.cbegin(); it != m_properties.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("COLOR_")))
            continue;
        int at = 0;
        while (at < colorKeys.size() && colorKeys.at(at).size() > it.key().size())
            ++at;
        colorKeys.insert(at, it.key());
    }
    m_css = replaceColorKeys(m_css, colorKeys, m_properties);

    const QList<QPair<QString, QString (TovSkin::*)() const>> widths = {
        {QStringLiteral("$MAINWINDOW_BORDER_WIDTH"), &TovSkin::mainWindowBorderWidth},
        {QStringLiteral("$MAINWINDOW_CONTENT_PADDING"), &TovSkin::mainWindowContentPadding},
        {QStringLiteral("$FRAME_RADIUS_PADDING"), &TovSkin::frameRadiusPadding},
        {QStringLiteral("$DIALOG_BORDER_WIDTH"), &TovSkin::dialogBorderWidth},
        {QStringLiteral("$DIALOG_CONTENT_PADDING"), &TovSkin::dialogContentPadding},
    };
    for (const auto& width : widths) {
        // Only a style sheet that uses a length asks for it, so a skin without
        // these properties logs nothing.
        if (m_css.contains(width.first))
            m_css.replace(width.first, (this->*width.second)());
    }
}

QString TovSkin::replaceFontVariables(QString css) const
{
    const QString family = currentFontFamily();
    if (!family.isEmpty()) {
        css.replace(QStringLiteral("$FONT_FAMILY"), family);
        VokFontFallback::cover(family);
    }

    // A skin without sizes for the level leaves the variables as they are;
    // Qt drops the declarations it cannot read and keeps the rest.
    const QStringList sizes = fontSizeSubLevel(fontSizeLevel());
    if (sizes.size() > 0)
        css.replace(QStringLiteral("$FONT_SIZE_SUB_LEVEL1"), sizes.at(0));
    if (sizes.size() > 1)
        css.replace(QStringLiteral("$FONT_SIZE_SUB_LEVEL2"), sizes.at(1));
    if (sizes.size() > 2) {
        const int base = sizes.at(2).left(sizes.at(2).size() - 2).toInt();
        for (int k : {2, 4, 6})
            css.replace("$FONT_SIZE_SUB_LEVEL3+" + QString::number(k),
                        QString::number(base + k) + "px");
        css.replace(QStringLiteral("$FONT_SIZE_SUB_LEVEL3"), sizes.at(2));
    }
    if (sizes.size() > 3)
        css.replace(QStringLiteral("$FONT_SIZE_SUB_LEVEL4"), sizes.at(3));
    if (sizes.size() > 4)
        css.replace(QStringLiteral("$FONT_SIZE_SUB_LEVEL5"), sizes.at(4));
    return css;
}

QString TovSkin::finalCss() const
{
    return replaceFontVariables(m_css);
}

bool TovSkin::build()
{
    const VokPref* pref = Vok::settings();
    const bool cacheDisabled = pref && pref->value(QStringLiteral("disable_css_cache"), false).toBool();
    if (!cacheDisabled && loadCache())
        return true;
    m_fromCache = false;

    m_buildDirs = searchDirs();
    m_includedFiles.clear();
    const QStringList candidates = candidateCssFiles();
    if (candidates.isEmpty() || !QFileInfo::exists(candidates.first())) {
        m_valid = false;
    } else {
        m_valid = true;
        m_properties.clear();
        m_css.clear();
        for (const QString& file : candidates)
            m_css += loadCssFile(file);
    }
    m_sourceStamp = sourceStamp(m_buildDirs, m_includedFiles);
    // The colourised copies made next may add folders.
    m_buildDirs.clear();
    colorizeImages();
    replaceVariables();
    // A cache written for a broken skin would be read back as valid on the
    // next start.
    if (m_valid)
        writeCache();
    return true;
}

bool TovSkin::apply()
{
    if (!m_valid)
        return false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return m_valid;
    app->setStyleSheet(installedCss());
    const QString style = property(QStringLiteral("style"));
    if (!style.isEmpty())
        QApplication::setStyle(style);
    applyLinkColour(app);
    return m_valid;
}

void TovSkin::applyLinkColour(QApplication* app) const
{
    // Links in rich text take the palette's link colour, which no style
    // sheet reaches; Qt's dark blue is unreadable on a dark skin. The skin's
    // link colour is made to read on its backgrounds.
    QString link = property(QStringLiteral("COLOR_LINK"));
    if (link.isEmpty())
        link = property(QStringLiteral("COLOR_ACCENT"));
    const QColor accent(link);
    if (!accent.isValid())
        return;
    QPalette palette = app->palette();
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::LinkVisited, accent);
    app->setPalette(palette);
}

void TovSkin::holdLaterRules(bool held)
{
    s_laterRulesHeld = held;
}

bool TovSkin::laterRulesHeld()
{
    return s_laterRulesHeld;
}

QStringList TovSkin::laterSheets() const
{
    return property(QLatin1String(LaterSheetsKey)).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString TovSkin::installedCss() const
{
    if (!s_laterRulesHeld)
        return finalCss();
    QStringList files = laterSheets();
    for (QString& file : files)
        file = file.trimmed();
    return replaceFontVariables(withoutFiles(m_css, files));
}

bool TovSkin::buildAndApply()
{
    build();
    return apply();
}
