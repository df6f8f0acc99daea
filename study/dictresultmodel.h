#pragma once

#include <QAbstractListModel>
#include <QVector>

#include "vokkrecord.h"

// The rows the dictionary page lists: search results or history entries.
// It answers the roles of the krecord list model that the dictionary's
// delegate reads (rank, answer, id, question) and offers that model's two
// operations the page uses, setKrecords and clear, so the page can move to
// the library's krecord list model once that exists.
class DictResultModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        RankRole = Qt::UserRole + 1,
        SecondTextRole = Qt::UserRole + 4,
        IdRole = Qt::UserRole + 5,
        QuestionRole = Qt::UserRole + 12,
    };

    explicit DictResultModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Replaces the rows by a copy of these.
    void setKrecords(const QVector<VokKrecord>& rows);
    void clear();
    const QVector<VokKrecord>& rows() const { return m_rows; }

private:
    QVector<VokKrecord> m_rows;
};
