/*
 * Builds the target skin tree in two passes. run() first has copyTree() walk the source, copying
 * plain files and rendering ordinary SVGs, then calls renderGlyphs() for each skin folder, which
 * draws the glyph SVGs in the colour found in that skin's style sheet. Both passes render through
 * renderFile(), which writes a normal and a double-size PNG. Failures are collected in m_errors
 * and do not stop the work.
 */
#include "skinpainter.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

// Maps a glyph folder's name to the header property that holds its colour; copyTree() skips the
// SVGs of these folders and renderGlyphs() draws them.
const QMap<QString, QString>& glyphFolders()
{
    static const QMap<QString, QString> folders = {
        {QStringLiteral("glyphs"), QStringLiteral("COLOR_ICON")},
        {QStringLiteral("titleglyphs"), QStringLiteral("COLOR_TITLE_ICON")},
    };
    return folders;
}

QString baseWithoutSuffix(const QString& path)
{
    // The extra 1 is the dot: "a/b.svg" has 7 characters and a suffix of 3, which leaves "a/b".
    // The path must have a suffix.
    return path.left(path.size() - QFileInfo(path).suffix().size() - 1);
}

} // namespace

SkinPainter::SkinPainter(const QString& sourceRoot, const QString& targetRoot)
    : m_source(QDir(sourceRoot).absolutePath())
    , m_target(QDir(targetRoot).absolutePath())
{
}

// Reads the "name = value" lines between the two marker lines. A file that cannot be opened gives
// an empty map, and a name that appears twice keeps its last value.
QMap<QString, QString> SkinPainter::readHeader(const QString& cssFile)
{
    QMap<QString, QString> properties;
    QFile file(cssFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return properties;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inHeader = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line == QLatin1String("/*<--")) {
            inHeader = true;
            continue;
        }
        if (line == QLatin1String("-->*/"))
            break;
        // Split at the first equals sign, so "A = b=c" gives the value "b=c"; a line that starts
        // with the sign is skipped.
        const int at = line.indexOf(QLatin1Char('='));
        if (inHeader && at > 0)
            properties.insert(line.left(at).trimmed(), line.mid(at + 1).trimmed());
    }
    return properties;
}

bool SkinPainter::renderSvg(const QByteArray& svg, const QString& pngFile, qreal scale)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return false;
    const QSize size = renderer.defaultSize() * scale;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show wherever the picture draws nothing.
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QDir().mkpath(QFileInfo(pngFile).absolutePath());
    return image.save(pngFile, "PNG");
}

bool SkinPainter::renderFile(const QString& svgFile, const QString& targetBase, const QString& colour)
{
    QFile file(svgFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errors << "cannot read " + svgFile;
        return false;
    }
    QByteArray svg = file.readAll();
    // Replaced in the bytes before parsing, so the renderer sees a plain colour. An empty colour
    // leaves the SVG as it is.
    if (!colour.isEmpty())
        svg.replace("currentColor", colour.toUtf8());
    bool ok = renderSvg(svg, targetBase + ".png", 1.0) && renderSvg(svg, targetBase + "@2x.png", 2.0);
    if (!ok)
        m_errors << "cannot render " + svgFile;
    else
        m_written += 2;
    return ok;
}

bool SkinPainter::copyIfChanged(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    const QFileInfo target(to);
    // A target of equal size that is not older counts as up to date: it is neither copied nor
    // added to m_written.
    if (target.exists() && target.size() == source.size() && target.lastModified() >= source.lastModified())
        return true;
    QDir().mkpath(target.absolutePath());
    // QFile::copy does not overwrite, so an outdated target has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        m_errors << "cannot copy " + from;
        return false;
    }
    ++m_written;
    return true;
}

void SkinPainter::copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(from).relativeFilePath(file);
        // Only the folder directly around the file counts: "x/glyphs/a.svg" gives "glyphs", but
        // "x/glyphs/sub/a.svg" gives "sub" and is rendered as an ordinary picture.
        const QString parentFolder = QFileInfo(relative).dir().dirName();
        if (file.endsWith(QLatin1String(".svg"))) {
            // Glyphs are drawn per skin by renderGlyphs.
            if (glyphFolders().contains(parentFolder))
                continue;
            renderFile(file, baseWithoutSuffix(to + "/" + relative), QString());
        } else {
            copyIfChanged(file, to + "/" + relative);
        }
    }
}

QString SkinPainter::colourFor(const QString& skin, const QString& key) const
{
    return readHeader(m_source + "/" + skin + "/skin.css").value(key);
}

void SkinPainter::renderGlyphs(const QString& skin)
{
    for (auto folder = glyphFolders().cbegin(); folder != glyphFolders().cend(); ++folder) {
        // The default skin's colour lives in its common style sheet.
        QString colour = colourFor(skin, folder.value());
        if (skin == QLatin1String("default") && colour.isEmpty())
            colour = readHeader(m_source + "/default/common/skin.css").value(folder.value());
        if (colour.isEmpty())
            continue;
        // The order matters: the skin's own glyphs come second and overwrite default ones of the
        // same name.
        QStringList sources = {m_source + "/default/" + folder.key()};
        if (skin != QLatin1String("default"))
            sources << m_source + "/" + skin + "/" + folder.key();
        for (const QString& dir : qAsConst(sources)) {
            const QFileInfoList svgs = QDir(dir).entryInfoList({QStringLiteral("*.svg")}, QDir::Files);
            for (const QFileInfo& svg : svgs)
                renderFile(svg.absoluteFilePath(),
                           m_target + "/" + skin + "/" + folder.key() + "/" + svg.completeBaseName(), colour);
        }
    }
}

bool SkinPainter::run()
{
    if (!QFileInfo(m_source).isDir()) {
        m_errors << "no skin folder at " + m_source;
        return false;
    }
    copyTree(m_source, m_target);
    const QFileInfoList skins = QDir(m_source).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& skin : skins)
        renderGlyphs(skin.fileName());
    // One failed file makes the whole run fail, though the remaining files were still processed.
    return m_errors.isEmpty();
}
