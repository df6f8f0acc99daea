/*
 * Runs the book-app sync as a chain of requests, where each nextStep() call reads the answer to
 * the request before it and m_step says which answer that is. An md5 that matches the stored one
 * skips its zip, so a run with nothing new makes two requests: the md5 of the list, then the md5
 * of the pictures. The list comes first, and its failure ends the run before the pictures are
 * asked for. m_changed gathers whether either part was installed, and finish() reports it.
 */
#include "vokappssync.h"

#include <QDebug>

#include "vokbookapps.h"
#include "vokdatabase.h"
#include "voksession.h"

namespace {
const char* const AppsMd5Name = "apps.md5";
const char* const ImagesMd5Name = "img_apps.md5";
} // namespace

VokAppsSync::VokAppsSync(QObject* parent)
    : VokDataSync(SyncType, parent)
{
}

void VokAppsSync::reset()
{
    VokDataSync::reset();
    m_step = Start;
}

QString VokAppsSync::path(const QString& kind, const QString& extension) const
{
    // For kind "apps", app id 5 and extension "md5" the path is download/sync/apps_5.md5, with a
    // server in front when load balancing is on.
    return balancedUrl(QStringLiteral("download/sync/%1_%2.%3").arg(kind).arg(appId()).arg(extension));
}

void VokAppsSync::nextStep()
{
    switch (m_step) {
    case Start:
        m_changed = false;
        emit syncStarted(SyncType);
        m_step = AppsMd5;
        emit getUrl(path(QStringLiteral("apps"), QStringLiteral("md5")), session());
        break;
    case AppsMd5:
        readAppsMd5();
        break;
    case AppsZip:
        readAppsZip();
        break;
    case ImagesMd5:
        readImagesMd5();
        break;
    default:
        readImagesZip();
        break;
    }
    // The read methods return early on a cancel and leave m_step where it was; without this the
    // next run would begin in the middle.
    if (isCancelled())
        m_step = Start;
}

void VokAppsSync::readAppsMd5()
{
    if (isCancelled())
        return;
    setReplyMd5(session()->data());
    if (isUpToDate(replyMd5(), QLatin1String(AppsMd5Name))) {
        askImagesMd5();
        return;
    }
    m_step = AppsZip;
    emit getUrl(path(QStringLiteral("apps"), QStringLiteral("zip")), session());
}

void VokAppsSync::readAppsZip()
{
    if (isCancelled())
        return;
    QVariantList values;
    bool installed = parseReply(values, session());
    if (installed) {
        VokDatabase* database = VokDatabase::instance();
        installed = database->transaction();
        for (int i = 0; installed && i < values.size() && !isCancelled(); ++i)
            installed = VokBookapps::instance()->update(values.at(i).toList());
        installed = installed && database->commit();
        // The depth is asked because transaction() itself may have failed, or the failure may have
        // left nothing open to roll back.
        if (!installed && database->transactionDepth() > 0)
            database->rollback();
    }
    // The md5 is kept only for a list that was applied: otherwise the
    // next run fetches it again.
    if (installed)
        installed = storeMd5(QLatin1String(AppsMd5Name), md5Digits(replyMd5()));
    if (!installed) {
        qWarning() << "apps infos received error.";
        m_step = Start;
        failJob();
        return;
    }
    m_changed = true;
    askImagesMd5();
}

void VokAppsSync::askImagesMd5()
{
    m_step = ImagesMd5;
    emit getUrl(path(QStringLiteral("img_apps"), QStringLiteral("md5")), session());
}

void VokAppsSync::readImagesMd5()
{
    if (isCancelled())
        return;
    setReplyMd5(session()->data());
    if (isUpToDate(replyMd5(), QLatin1String(ImagesMd5Name))) {
        finish();
        return;
    }
    m_step = ImagesZip;
    emit getUrl(path(QStringLiteral("img_apps"), QStringLiteral("zip")), session());
}

void VokAppsSync::readImagesZip()
{
    // A picture zip that cannot be installed is fetched again next time:
    // its md5 is not stored, the run still ends well.
    if (!isCancelled() && installZipReply(session())
        && storeMd5(QLatin1String(ImagesMd5Name), md5Digits(replyMd5())))
        m_changed = true;
    finish();
}

void VokAppsSync::finish()
{
    // Set before the signals, so a slot that starts another run from them finds the job at its
    // beginning.
    m_step = Start;
    if (m_changed)
        emit bookAppsChanged();
    emit syncFinished(SyncType);
}
