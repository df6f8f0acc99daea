#pragma once

#include <QString>

// Where the pictures of one krecord live. Picture number n is a full picture
// in the first book folder that holds it (AppPref::bookDirs), and its
// thumbnail, the small copy the picture strips show, lies at the same place
// under "/micro_s". A thumbnail not made yet is written into the user's books
// folder. Ids that could lead out of the book folders give no path at all.
class VokPicturePaths
{
public:
    VokPicturePaths() = default;
    VokPicturePaths(const QString& bookId, const QString& krecordId);

    const QString& bookId() const { return m_bookId; }
    const QString& krecordId() const { return m_krecordId; }

    // The picture's path relative to a book folder; empty for unsafe ids.
    QString relative(int number, bool thumbnail) const;
    // The existing file of the picture in the book folders; empty when none.
    QString existing(int number, bool thumbnail) const;
    QString full(int number) const { return existing(number, false); }
    QString thumbnail(int number) const { return existing(number, true); }
    // Where the thumbnail of the picture is made; empty for unsafe ids.
    QString thumbnailTarget(int number) const;

private:
    QString m_bookId;
    QString m_krecordId;
};
