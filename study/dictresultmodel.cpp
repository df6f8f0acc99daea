/*
 * Serves a flat list of records to a view, mapping each role to a field of the row. Both changes
 * to the rows are wrapped in a model reset, so attached views drop their old indexes and read
 * everything again.
 */
#include "dictresultmodel.h"

#include "vokkbases.h"

DictResultModel::DictResultModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int DictResultModel::rowCount(const QModelIndex& parent) const
{
    // In a flat list only the invisible root has children, so a valid parent must report none.
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant DictResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const VokKrecord& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case QuestionRole:
        return row.question;
    case Qt::ToolTipRole:
        return row.answer;
    case RankRole:
        // Only a row the user has a mem of has a rank.
        if (row.mem.id == 0)
            return QVariant();
        // The rank is worked out from the level at each read and is not stored in the row.
        return VokKbases::instance()->rankOfLevel(row.kbiid, row.mem.level);
    case SecondTextRole:
        return row.qtype == 6 ? row.question : row.answer;
    case IdRole:
        return row._id;
    default:
        return QVariant();
    }
}

void DictResultModel::setKrecords(const QVector<VokKrecord>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void DictResultModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}
