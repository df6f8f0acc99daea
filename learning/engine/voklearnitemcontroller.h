#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include "vokkrecord.h"

// The base of every controller that walks the user through a list of
// krecords (learning, exams, the vocabulary estimate): it owns the items and
// the index of the item on screen, hands out copies with their linked content
// fetched on demand, and picks distractors for choice questions.
class VokLearnItemController : public QObject
{
    Q_OBJECT
public:
    explicit VokLearnItemController(QObject* parent = nullptr);
    ~VokLearnItemController() override;

    int kbiid() const { return m_kbiid; }
    QString bookId() const { return m_bookId; }
    int position() const { return m_current + 1; }
    int currentIndex() const { return m_current; }
    int count() const { return m_items.size(); }
    bool isDirty() const { return m_dirty; }
    // Items are completed with linked content (set once the server was asked
    // and answered, cleared for every new page).
    bool isLinkedFetchOn() const { return m_linkedFetchOn; }

    VokKrecord itemAt(int i);
    VokKrecord currentItem() { return itemAt(m_current); }
    void loadLinked(int i);
    void refresh();
    QVector<VokKrecord> interferents(int n);
    QVector<VokKrecord> neighbours(int n, bool after);

protected:
    // Whether a pool item may join the distractors: no id, question or
    // meaning is shared with what is already used.
    struct Used
    {
        QStringList meanings;
        QStringList questions;
        QStringList ids;
    };
    static bool acceptable(const VokKrecord& candidate, const Used& used);
    void buildPool();

    QString m_bookId;
    int m_current = -1;
    int m_kbiid = 0;
    QVector<VokKrecord> m_items;
    QVector<VokKrecord> m_pool;
    bool m_dirty = false;
    bool m_linkedFetchOn = false;

private:
    Q_DISABLE_COPY(VokLearnItemController)
};
