/*
 * Builds picture paths from a book id, a krecord id and a picture number, either looked up among
 * existing files or as the place for a new thumbnail.
 */
#include "vokpicturepaths.h"

#include "apppref.h"
#include "vokcontent.h"

VokPicturePaths::VokPicturePaths(const QString& bookId, const QString& krecordId)
    : m_bookId(bookId)
    , m_krecordId(krecordId)
{
}

QString VokPicturePaths::relative(int number, bool thumbnail) const
{
    return Vok::krecordPicturePath(m_bookId, m_krecordId, number, thumbnail);
}

QString VokPicturePaths::existing(int number, bool thumbnail) const
{
    const QString path = relative(number, thumbnail);
    if (path.isEmpty())
        return QString();
    return AppPref::findExistingFile(AppPref::instance()->bookDirs(), path);
}

QString VokPicturePaths::thumbnailTarget(int number) const
{
    const QString path = relative(number, true);
    // Without this check the result would be the books folder itself.
    if (path.isEmpty())
        return QString();
    return AppPref::instance()->booksPath() + path;
}
