/*
 * Shows exam results under a title, one line each, or a centred label in their place when there
 * are none.
 */
#include "examhistorylist.h"

#include <QDateTime>
#include <QLabel>
#include <QListWidget>

ExamHistoryList::ExamHistoryList(QWidget* parent)
    : VokSheet(parent)
{
    setToolbarVisible(false);
    m_empty = new QLabel(tr("No exam yet."), this);
    m_empty->setObjectName(QStringLiteral("historyEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    addCenterWidget(m_empty);
    addCenterWidget(m_list);
}

// Replaces whatever was shown before. The rows are listed in the order given, so any sorting is up
// to the caller.
void ExamHistoryList::setHistory(const QString& title, const QVector<QPair<uint, int>>& rows)
{
    setTitle(title);
    m_list->clear();
    for (const QPair<uint, int>& row : rows) {
        // The seconds are shown as local time.
        const QString when = QDateTime::fromSecsSinceEpoch(row.first).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        m_list->addItem(tr("%1    Score: %2").arg(when).arg(row.second));
    }
    // Exactly one of the two widgets is left visible, as both share the centre.
    m_empty->setVisible(rows.isEmpty());
    m_list->setVisible(!rows.isEmpty());
}
