#pragma once

#include <QObject>
#include <QString>

#include "voksingleton.h"

// The table current_books of the user database: each user's current book.
class VokUserCurrentBook : public QObject, public VokSingleton<VokUserCurrentBook>
{
    Q_OBJECT
    friend class VokSingleton<VokUserCurrentBook>;
public:
    // Updates the user's row or inserts one; false when the write failed.
    bool setCurrentBook(const QString& uid, const QString& bookId);

private:
    VokUserCurrentBook() = default;
};
