#pragma once

#include <QObject>
#include <QVariantList>
#include <QVector>

#include "vokkrecord.h"

class QSqlQuery;

// The look-up history of the dictionary, per user and kbase, in the user's
// table dict_histories: at most 20 entries, newest first (a larger id is a
// newer entry), a word looked up again moved to the top. Only the current
// user's rows are listed, moved, trimmed and cleared. A statement that
// fails is logged and leaves the history as it was. GUI thread only.
class HistoryList : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxEntries = 20;

    explicit HistoryList(QObject* parent = nullptr);

    // Records a look-up of the text with the answer of its exact match.
    void addHisRec(const QString& text);
    // Appends the user's last entries, newest first: id, kbiid, question
    // (the looked-up text) and answer filled.
    void load(QVector<VokKrecord>& out, const QString& uid);
    // Deletes every entry of the current user for this kbase.
    void clear();
    // The largest id of the whole table, 0 when it is empty.
    int maxId();
    int kbaseId() const { return m_kbiid; }

    // Run one statement with its values bound; a failure is logged.
    bool updateItem(const QString& sql, const QVariantList& values);
    bool clearItem(const QString& sql, const QVariantList& values);

private:
    bool record(const QString& text, const QString& answer, const QString& uid);
    bool trim(const QString& uid);
    bool run(QSqlQuery& query, const QString& sql, const QVariantList& values);

    int m_kbiid = 0;
};
