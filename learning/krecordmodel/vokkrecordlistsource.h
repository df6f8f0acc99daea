#pragma once

#include <QMap>

#include "vokkrecordsource.h"

// The detail page's items read straight from the data store: the keys of
// the list (ids or positions), and a cache of the records read so far,
// filled one position at a time as the page asks, the next one read ahead.
// Records that only point at linked content are completed when they are
// handed out.
class VokKrecordListSource : public VokKrecordSource
{
public:
    void setIds(const QVector<int>& ids) override;
    void setTotal(int total) override;
    void setKrecords(const QVector<VokKrecord>& rows) override;
    void setSource(int mode, const QString& bookId, int kbiid, int rankSelector) override;
    void changePending(int delta) override;
    VokKrecord krecordAt(int position, bool useOrder) override;
    void removeAt(int position) override;
    int count() const override { return m_total; }

    int currentIndex() const { return m_current; }
    int pendingUsers() const { return m_users; }
    bool isCached(int position) const;

private:
    void reset();
    int keyOf(int position) const;
    int keyOfRow(const VokKrecord& row) const;
    void load(int position);
    bool readOne(int position, int key, VokKrecord& record);

    QString m_bookId;
    int m_kbiid = 0;
    int m_rankSelector = -100;
    int m_mode = 3;
    int m_current = -1;
    int m_total = 0;
    QVector<int> m_ids;
    QMap<int, VokKrecord> m_cache;
    QVector<VokKrecord> m_given;
    int m_users = 0;
    bool m_hasLink = false;
};
