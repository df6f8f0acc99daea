#pragma once

#include <QString>
#include <QVector>

// One item of the demo book as the word list gives it.
struct DemoWord
{
    QString question; // the word
    QString answer; // part of speech and a short definition
    QString notes; // an example sentence
    QString notes1; // pronunciation
};

// The word list of the demo book: UTF-8 text, one item a line with the fields
// question, answer, notes and notes1 separated by tabs; empty lines and lines
// starting with "#" are skipped.
class DemoWords
{
public:
    // Reads the list; false (see error()) when the file cannot be read or a
    // line is malformed, so that a broken list never ships a broken book.
    bool load(const QString& path);

    const QVector<DemoWord>& words() const { return m_words; }
    QString error() const { return m_error; }

private:
    bool addLine(const QString& line, int number);

    QString m_path;
    QVector<DemoWord> m_words;
    QString m_error;
};
