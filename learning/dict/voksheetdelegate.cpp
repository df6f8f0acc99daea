/*
 * Holds the state and colours that the sheets' list delegates share and paints their icons. The
 * rank alignment and the three colours are file-wide variables, so a value set once applies to
 * each delegate at its next paint; no repaint is started here. drawIcon() combines the cell in
 * m_hoverIndex with hasHoverImage() to choose between a picture and its hover variant.
 */
#include "voksheetdelegate.h"

#include <algorithm>

#include <QPainter>

#include "vokpainting.h"
#include "vokskinfilecache.h"

namespace {
int g_rankAlignment = Qt::AlignRight;
QColor g_borderLineColor(173, 170, 91);
QColor g_textColor(0, 0, 0);
QColor g_hoverColor(234, 232, 181);
} // namespace

VokSheetDelegate::VokSheetDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

VokSheetDelegate::~VokSheetDelegate() = default;

bool VokSheetDelegate::isPressInside() const
{
    return m_hitRect.contains(m_releasePoint);
}

int VokSheetDelegate::setRankAlignment(int alignment)
{
    const int previous = g_rankAlignment;
    g_rankAlignment = alignment;
    return previous;
}

int VokSheetDelegate::rankAlignment()
{
    return g_rankAlignment;
}

void VokSheetDelegate::setBorderLineColor(const QColor& color)
{
    g_borderLineColor = color;
}

QColor VokSheetDelegate::borderLineColor()
{
    return g_borderLineColor;
}

void VokSheetDelegate::setTextColor(const QColor& color)
{
    g_textColor = color;
}

QColor VokSheetDelegate::textColor()
{
    return g_textColor;
}

void VokSheetDelegate::setHoverColor(const QColor& color)
{
    g_hoverColor = color;
}

QColor VokSheetDelegate::hoverColor()
{
    return g_hoverColor;
}

bool VokSheetDelegate::hasHoverImage(int column) const
{
    return std::find(m_iconColumns.begin(), m_iconColumns.end(), column) == m_iconColumns.end();
}

void VokSheetDelegate::drawIcon(QPainter* painter, const QRect& rect, const QString& name,
                                const QModelIndex& index) const
{
    VokSkinFileCache* skin = VokSkinFileCache::instance();
    QString file;
    // Two invalid indexes compare equal, so without the validity test an invalid index would pass
    // for the hovered cell whenever none is hovered.
    if (index.isValid() && index == m_hoverIndex && hasHoverImage(index.column())) {
        file = name + QStringLiteral("_h.png");
        if (skin->filePath(file).isEmpty())
            file.clear();
    }
    if (file.isEmpty())
        file = name + QStringLiteral(".png");
    skin->drawSkinPixmap(painter, rect.center(), file);
}
