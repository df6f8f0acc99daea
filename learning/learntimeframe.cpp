/*
 * Lays three labels and two separators in one row without gaps, and fills the labels by splitting
 * the text of VokLearnTimer::timeString, so no time arithmetic is done here.
 */
#include "learntimeframe.h"

#include <QHBoxLayout>
#include <QLabel>

#include "voklearntimer.h"
#include "vokwidgetutils.h"

LearnTimeFrame::LearnTimeFrame(QWidget* parent, const char* secondSeparator)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("timeContainer"));
    auto* clock = new QHBoxLayout(this);
    clock->setContentsMargins(0, 0, 0, 0);
    clock->setSpacing(0);
    m_hour = Vok::namedLabel(this, "hour", QStringLiteral("00"));
    m_minute = Vok::namedLabel(this, "minute", QStringLiteral("00"));
    m_second = Vok::namedLabel(this, "second", QStringLiteral("00"));
    // The order of this list is the order on screen, since the loop below adds the parts one after
    // another.
    const QList<QLabel*> parts{m_hour, Vok::namedLabel(this, "timerSep", QStringLiteral(":")), m_minute,
                               Vok::namedLabel(this, secondSeparator, QStringLiteral(":")), m_second};
    for (QLabel* part : parts) {
        part->setAlignment(Qt::AlignCenter);
        clock->addWidget(part);
    }
}

void LearnTimeFrame::setSeconds(uint seconds)
{
    const QStringList parts = VokLearnTimer::timeString(seconds).split(QLatin1Char(':'));
    // Any other shape of text leaves the labels as they were and keeps at(2) in range.
    if (parts.size() != 3)
        return;
    m_hour->setText(parts.at(0));
    m_minute->setText(parts.at(1));
    m_second->setText(parts.at(2));
}
