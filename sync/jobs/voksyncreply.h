#pragma once

#include <QString>
#include <QStringList>

// The text replies of the learning-data and link-data paths: parts joined
// by "&|" and ended by "{error:0}". Part 0 names what the others carry
// (comma-separated), part i (from 1) carries the rows of name i-1.
namespace VokSyncReply {

extern const QString End;
extern const QString Separator;

// Cuts the end marker and splits the reply, keeping empty parts; names is
// part 0 split on commas.
void split(const QString& reply, QStringList& names, QStringList& parts);

} // namespace VokSyncReply
