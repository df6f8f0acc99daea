#pragma once

#include <QPair>
#include <QVector>

#include "voksheet.h"

class QLabel;
class QListWidget;

// A plain list of a book's last exam results, newest first: the date and
// the score of each. It stands where the history page with its plot will
// be, and takes the same rows: (time in seconds since 1970, score).
class ExamHistoryList : public VokSheet
{
    Q_OBJECT
public:
    explicit ExamHistoryList(QWidget* parent = nullptr);

    void setHistory(const QString& title, const QVector<QPair<uint, int>>& rows);
    QListWidget* list() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    QListWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
};
