#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include "voksingleton.h"

// The books a vocabulary estimate of a kbase draws its items from: up to four
// per kbase, in the core table "estvocabbooks". Only the server writes it.
class VokEstvocabBooks : public QObject, public VokSingleton<VokEstvocabBooks>
{
    Q_OBJECT
    friend class VokSingleton<VokEstvocabBooks>;
public:
    // Four entries per row of the kbase, in column order; an empty entry keeps
    // its place so that index 2 is always the third book.
    QVector<QString> estvocabBookIdsByKbaseId(int kbiid);
    // Merges the server's rows by kbase; returns the number of rows that
    // could not be written.
    int update(const QVariant& rows);

private:
    VokEstvocabBooks() = default;
};
