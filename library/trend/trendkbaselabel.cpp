/*
 * Stores the id and shows the kbase's name without emitting kbaseChanged.
 */
#include "trendkbaselabel.h"

#include "vokkbases.h"

TrendKbaseLabel::TrendKbaseLabel(QWidget* parent)
    : QLabel(parent)
{
}

void TrendKbaseLabel::setKbase(int kbiid)
{
    m_kbiid = kbiid;
    setText(VokKbases::instance()->kbase(kbiid).name);
}
