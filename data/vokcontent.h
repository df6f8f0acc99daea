#pragma once

#include <QString>
#include <QStringList>

// Vok::isSafeFileName, which content file names go through.
#include "vokutils.h"

// Stored content as display text: media references in double square
// brackets as HTML, answers split into meanings, durations, sizes and ages.
namespace Vok {

// Every "[[image(file),width,name=value...]]" becomes an <img> of the book's
// picture file; audio and video references and malformed ones are dropped.
// Names and values from the content are escaped, event attributes dropped,
// and a file name that could leave the book's folder is never looked up.
QString contentToHtml(const QString& text, const QString& bookId);
// The meanings of an answer, split at ";", "," and their full-width forms
// outside brackets; a comma between Latin words belongs to its sentence, so
// an English definition stays whole.
QStringList splitAnswer(const QString& text);
QStringList answerPieces(const QString& text, int n, bool many);
// Appends every meaning of an answer, bracketed prefixes and suffixes
// stripped, in the answer's order (no draw, no limit): what a choice card
// compares to keep distractors apart from the answer and from each other.
void matchBracketed(QStringList& out, const QString& text);
QString answerSummary(const QString& text, int n, bool many);
QString formatTime(qint64 milliseconds);
QString formatFileSize(int bytes);
QString timeAgoText(uint timestamp, bool detailed, QString* fullText);
// Picture number of a krecord relative to a book folder:
// "/<book>[/micro_s]/krs/<yyMMdd>/<krecord>_<number>.jpg", the small copy
// under "micro_s". Empty for a book id that is no plain file name or a
// krecord id that is no object id, so content never names a file elsewhere.
QString krecordPicturePath(const QString& bookId, const QString& krecordId, int number, bool small);

} // namespace Vok
