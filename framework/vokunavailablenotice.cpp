/*
 * A label that wraps its text and centres it both ways.
 */
#include "vokunavailablenotice.h"

VokUnavailableNotice::VokUnavailableNotice(const QString& text, const QString& name, QWidget* parent)
    : QLabel(text, parent)
{
    setObjectName(name);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
}
