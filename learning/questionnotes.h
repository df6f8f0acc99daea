#pragma once

#include <QString>

// Krecord notes as the cards show them. Notes are HTML with two known
// blocks: a memory-method block (<div id="notes_mmethod"><p>...) and a
// samples block (<div id="notes_samples"> with a heading paragraph and a list
// of samples). The expressions are compiled once for the process.
class QuestionNotes
{
public:
    // The method block without its first line and the samples block without
    // its heading (the reduction of the brief form).
    static QString reduceBrief(const QString& notes);
    // The method block only, without trailing line breaks; empty without a
    // method block. referenceNotes are the dictionary's notes of the item
    // (empty when there is no reference).
    static QString briefNotes(const QString& notes, const QString& referenceNotes);
    // The method block and the first sample, its translation in grey.
    static QString briefNotesWithSample(const QString& notes);
    // The full notes of a kbase of kind 0 or 1 (other kinds: the notes as
    // they are); with a reference the dictionary's answer (when wanted) and
    // notes are added.
    static QString fullNotes(int kbaseKind, const QString& notes, bool hasReference, const QString& referenceAnswer,
                             const QString& referenceNotes, bool withDictAnswer);
    // A section title of the full notes.
    static QString title(const QString& text);

    // The page the full notes are put into ("ACTUAL_RESULTS" stands for
    // them): read once for the process, or on every call while reload is set;
    // empty when the file cannot be read.
    static QString pageTemplate(const QString& path, bool reload);
};
