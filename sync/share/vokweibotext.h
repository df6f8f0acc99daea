#pragma once

#include <QByteArray>
#include <QString>

struct VokKrecord;
class QTextCodec;

// The rules of the microblog's text: how long a post counts and the sample
// item a progress post carries. Lengths count bytes of the local 8-bit
// encoding of the service (GBK, where a Chinese character is two bytes and a
// Latin letter one) halved, so a Chinese character counts 1 and a link at
// most 10.
namespace VokWeiboText {

// The most a post may count.
constexpr int MaxLength = 140;
// The sample item's text is cut to this many characters and bytes.
constexpr int MaxSampleChars = 120;
constexpr int MaxSampleBytes = 120;

// The GBK codec, or null when this Qt has none (then the locale's 8-bit
// encoding counts).
QTextCodec* localCodec();
QByteArray localBytes(const QString& text);

// The length of a post as the service counts it (the text trimmed first).
int length(const QString& text);

// text cut to maxChars characters, then shortened until its local bytes fit
// maxBytes (a character is never split).
QString cut(const QString& text, int maxChars, int maxBytes);

// The sample item of a progress post: its question and answer (the answer
// alone when the question is a sound), cut to the sample size, then a blank
// and the address of the item's page; empty for an empty record.
QString krecordText(const VokKrecord& krecord, const QString& siteUrl);

} // namespace VokWeiboText
