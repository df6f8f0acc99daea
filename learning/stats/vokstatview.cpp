/*
 * Joins a kbase menu, a learned-count label and a rank chart and keeps them on one kbase. A choice
 * in the menu reaches the chart through onKbaseChanged(); the chart requests the counts and
 * reports the learned sum back, which becomes the label's text. Clicks on the label and on the
 * chart's rows leave through the same rankClicked() signal.
 */
#include "vokstatview.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "vokchangekbasemenu.h"
#include "vokstatwidget.h"

VokStatView::VokStatView(QWidget* parent)
    : QFrame(parent)
{
    m_learnedCount = new QLabel(this);
    m_learnedCount->setObjectName(QStringLiteral("learnedCount"));
    m_learnedCount->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter() watches its mouse presses.
    m_learnedCount->installEventFilter(this);
    m_chart = new VokStatWidget(this, false, false);
    m_chart->setObjectName(QStringLiteral("memStat"));
    m_kbaseButton = new VokChangeKbaseMenu(this);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_kbaseButton);
    top->addStretch();
    top->addWidget(m_learnedCount);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_chart);

    connect(m_kbaseButton, &VokChangeKbaseMenu::kbaseChanged, this, &VokStatView::onKbaseChanged);
    connect(m_chart, &VokStatWidget::learnedCountChanged, this, &VokStatView::onLearnedCount);
    connect(m_chart, &VokStatWidget::rankClicked, this, &VokStatView::rankClicked);
    m_chart->onKbaseStatChanged(m_kbaseButton->kbaseId());
}

void VokStatView::showLearnedCount(const QString& number)
{
    m_learnedCount->setText(tr("learned count: (%1)").arg(number));
}

void VokStatView::refresh()
{
    m_kbaseButton->selectCurrentKbase();
    // Stored before setKbase(), so a kbaseChanged() that returns the same id is dropped in
    // onKbaseChanged().
    m_kbiid = m_kbaseButton->kbaseId();
    // Until the chart's counts arrive.
    showLearnedCount(QStringLiteral("..."));
    m_kbaseButton->setKbase(m_kbiid);
    m_chart->onKbaseStatChanged(m_kbiid);
}

void VokStatView::setKbase(int kbiid)
{
    m_kbiid = kbiid;
    m_kbaseButton->setKbase(kbiid);
    m_chart->onKbaseStatChanged(kbiid);
}

int VokStatView::count(int rank) const
{
    return m_chart ? m_chart->count(rank) : 0;
}

void VokStatView::onLearnedCount(int count)
{
    showLearnedCount(QString::number(count));
}

void VokStatView::onKbaseChanged(int kbiid)
{
    // Ids below 1 are ignored, and choosing the shown kbase again sends no second request.
    if (kbiid < 1 || kbiid == m_kbiid)
        return;
    m_kbiid = kbiid;
    m_chart->onKbaseStatChanged(kbiid);
}

bool VokStatView::eventFilter(QObject* watched, QEvent* event)
{
    // The label opens every studied item of the kbase.
    if (watched == m_learnedCount && event->type() == QEvent::MouseButtonPress)
        emit rankClicked(m_chart->bookId(), m_chart->kbaseId(), -102, m_chart->count(-102));
    // The press is passed on, not consumed, so the label still receives it.
    return QFrame::eventFilter(watched, event);
}
