#pragma once

#include <QObject>
#include <QString>

// The table current_books of the user database: each user's current book.
class VokUserCurrentBook : public QObject
{
    Q_OBJECT
public:
    static VokUserCurrentBook* instance();
    static void destroyInstance();

    // Updates the user's row or inserts one; false when the write failed.
    bool setCurrentBook(const QString& uid, const QString& bookId);

private:
    VokUserCurrentBook() = default;
};
