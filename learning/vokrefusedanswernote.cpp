/*
 * Shows a refusal for a short time and then hides itself. Both public calls only choose the text;
 * showRefusal() displays it and starts the one single-shot timer they share.
 */
#include "vokrefusedanswernote.h"

#include <QTimer>

VokRefusedAnswerNote::VokRefusedAnswerNote(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("answerRefusedNote"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // The row keeps its height whether the line shows or not.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(ShownMs);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void VokRefusedAnswerNote::refuse()
{
    showRefusal(tr("Too fast: not taken. Wait for the next question."));
}

void VokRefusedAnswerNote::refuseWhileSaving()
{
    showRefusal(tr("Saving the answers so far: not taken. Answer again in a moment."));
}

void VokRefusedAnswerNote::showRefusal(const QString& text)
{
    setText(text);
    show();
    // Starting a running timer begins it anew: refusals at 0 and 2000 ms keep the line up until
    // 4500 ms.
    m_hideTimer->start();
}
