#include "voksheetdelegate.h"

namespace {
int g_rankAlignment = Qt::AlignRight;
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
