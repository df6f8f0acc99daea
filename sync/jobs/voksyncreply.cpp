/*
 * Breaks a text reply into raw, unchecked parts.
 */
#include "voksyncreply.h"

namespace VokSyncReply {

const QString End = QStringLiteral("{error:0}");
const QString Separator = QStringLiteral("&|");

void split(const QString& reply, QStringList& names, QStringList& parts)
{
    QString text = reply;
    if (text.endsWith(End))
        text.chop(End.size());
    parts = text.split(Separator);
    // Even empty text splits into one part, so first() is valid.
    names = parts.first().split(',');
}

} // namespace VokSyncReply
