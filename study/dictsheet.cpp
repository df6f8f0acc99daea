#include "dictsheet.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPushButton>

#include "dictview.h"

DictSheet::DictSheet(QWidget* parent)
    : VokSheet(parent)
{
    setTopbarVisible(true);
    setToolbarVisible(false);
    setTitle(tr("Dict"));
    m_view = new DictView(this);
    addCenterWidget(m_view);
    connect(m_view, &DictView::showHistory, this, &DictSheet::onShowHistory);
    setBackButtonText(tr("History"));

    // "Close" takes the place of the home button: the page lies right above
    // the home page, so both would lead to the same place.
    m_closeButton = new QPushButton(tr("Close"), homeButtonWidget()->parentWidget());
    m_closeButton->setObjectName(QStringLiteral("dictClose"));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    homeButtonWidget()->parentWidget()->layout()->addWidget(m_closeButton);
    setHomeButtonVisible(false);
    connect(m_closeButton, &QPushButton::clicked, this, &DictSheet::closeSheet);
    onShowHistory(true);
}

void DictSheet::resetView()
{
    m_view->setProperty("rankChanged", false);
    m_view->onClear();
    m_view->setHistoryMode(true);
    m_view->setFocus();
}

void DictSheet::closeSheet()
{
    if (m_view->property("rankChanged").toBool()) {
        // Reported once per change.
        m_view->setProperty("rankChanged", false);
        emit dictFinished();
    }
    VokSheet::closeSheet();
}

void DictSheet::slotBackButtonClicked()
{
    // The history belongs to an empty box.
    m_view->clearInput();
    m_view->setHistoryMode(true);
}

void DictSheet::onShowHistory(bool shown)
{
    setBackButtonVisible(!shown);
    setBackButtonText(tr("History"));
}
