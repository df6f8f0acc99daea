#pragma once

#include <QMap>
#include <QMutex>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVector>

#include "vokbook.h"
#include "vokkrecord.h"
#include "voksingleton.h"

// Finds the words of a studied sentence among the word items of a
// dictionary: the sentence's answer is lower-cased, stripped of punctuation
// and split at spaces, each English word form is reduced to candidate base
// forms by fixed inflection rules, and the candidates are looked up by
// question text in the dictionary's pack. The result (the words' ref_ids) is
// kept per sentence for the life of the process.
class VokSubKrecord : public VokSingleton<VokSubKrecord>
{
    friend class VokSingleton<VokSubKrecord>;

public:
    // The ref_ids of the sentence's words found, in word order (a word that
    // occurs twice gives its ref_id twice).
    QStringList subRefIds(const VokKrecord& sentence);
    // The dictionary book of the kbase's related kbase; a default book
    // (kbiid 0) when the kbase has no related kbase.
    VokBook referenceBook(int kbiid);
    // True when the word counts as found (a skip word, or a krecord of the
    // pack has it as question; its ref_id is then appended).
    bool findWord(int packId, const QString& word, QStringList& result);
    // Applies the first rule of the list that matches the word.
    static bool applyRule(const QVector<QPair<QRegularExpression, QString>>& rules, QString& word,
                          bool dropLastOnThird = false);
    void loadRules();
    void loadSkipWords();

    // The book whose questions count as found without a look-up.
    static QString skipWordBookId() { return QStringLiteral("4c4ebf017e021e33400613b7"); }

private:
    VokSubKrecord() = default;
    void lookUpWord(int packId, const QString& word, QStringList& result);

    QMap<QString, QStringList> refIdCache;
    QVector<QPair<QRegularExpression, QString>> pluralRules;
    QVector<QPair<QRegularExpression, QString>> pastRules;
    QVector<QPair<QRegularExpression, QString>> ingRules;
    QVector<QPair<QString, QString>> exceptions;
    QSet<QString> skipWords;
    // The writer thread is the only caller in the program, but tests and
    // future callers may come from elsewhere.
    QMutex m_mutex;
};
