#pragma once

#include <atomic>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include "vokkrecord.h"
#include "voksingleton.h"
#include "voksqlcondition.h"

// Looks words up among the krecords of the dictionary book: by prefix, by a
// pattern with "*" and "?" wildcards, or by a regular expression after "~";
// and by exact question. The dictionary book is the smallest (in text order)
// dictionary book id any kbase names; none: every look-up finds nothing.
//
// What the user typed never becomes SQL text: patterns stay patterns and are
// bound. Only "*", "?" and "~" make a pattern: a "%", "_" or "\" typed in
// the box is looked up as itself. Every form reads a range of the dictionary index on the question
// (case-blind) where the text has a literal start, so a look-up on a book of
// 150,000 headwords stays below a millisecond; the wildcard and expression
// forms may still read many rows and belong on a worker thread.
//
// Runs on any thread: the book's pack is read through the calling thread's
// own pool connection.
class VokDict : public QObject, public VokSingleton<VokDict>
{
    Q_OBJECT
    friend class VokSingleton<VokDict>;

public:
    // A caller's limit below this is raised to it.
    static constexpr int MinLimit = 10;

    // How a text is looked up.
    enum class Form { Prefix, Wildcard, Expression };

    // The first limit matches of the text, in case-blind question order,
    // with the current user's mems.
    void search(const QString& text, QVector<VokKrecord>& out, int limit);
    // The krecord whose question equals the text ignoring case, or an empty
    // record.
    VokKrecord exactMatch(const QString& text);
    // The kbase of the dictionary book; 0 without one.
    int kbiid();
    QString dictBookId() const { return m_dictBookId; }

    static Form formOf(const QString& text);
    // Why the text, an expression after "~", cannot be looked up (in the
    // user's language); empty for a valid expression and for other forms.
    static QString expressionError(const QString& text);
    // Wildcards and expressions: the form that may read many rows.
    static bool isSlowForm(const QString& text) { return formOf(text) != Form::Prefix; }
    // The condition search() hands to the krecord store (order included);
    // false when the text cannot match anything (an invalid expression).
    static bool searchCondition(const QString& text, VokSqlCondition& condition);
    static VokSqlCondition exactCondition(const QString& text);

    // The statements that make the dictionary index on a pack with these
    // krecords columns.
    static QStringList indexStatements(const QStringList& columns);
    // Makes the dictionary index on the dictionary book's pack; blocks for
    // a while on a large book, so it belongs off the GUI thread.
    bool createIndexes();
    // createIndexes() on a thread of its own, once a run (and again after
    // the pack was installed anew); the program waits for it at exit.
    void createIndexesInBackground();
    bool isIndexing() const { return m_indexing; }

public slots:
    // A pack was installed or replaced: the dictionary's pack gets its
    // index again.
    void onPackInstalled(int packId);

private:
    VokDict();

    static bool createIndexesFor(const QString& bookId);

    QString m_dictBookId;
    std::atomic<bool> m_indexing{false};
    std::atomic<bool> m_indexed{false};
};
