#pragma once

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>

// Copies a tree of skins and renders its SVG pictures. Pictures in a skin's
// "glyphs" and "titleglyphs" folders are drawn in the skin's own colours
// (header properties COLOR_ICON and COLOR_TITLE_ICON, written as
// "currentColor" in the SVG); a skin that sets such a colour gets the default
// skin's glyphs redrawn in it.
class SkinPainter
{
public:
    SkinPainter(const QString& sourceRoot, const QString& targetRoot);

    bool run();
    QStringList errors() const { return m_errors; }
    int written() const { return m_written; }

    static QMap<QString, QString> readHeader(const QString& cssFile);
    static bool renderSvg(const QByteArray& svg, const QString& pngFile, qreal scale);

private:
    void copyTree(const QString& from, const QString& to);
    void renderGlyphs(const QString& skin);
    QString colourFor(const QString& skin, const QString& key) const;
    bool renderFile(const QString& svgFile, const QString& targetBase, const QString& colour);
    bool copyIfChanged(const QString& from, const QString& to);

    QString m_source;
    QString m_target;
    QStringList m_errors;
    int m_written = 0;
};
