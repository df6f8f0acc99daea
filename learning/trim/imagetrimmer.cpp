#include "imagetrimmer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMutexLocker>

#include "apppref.h"
#include "vokworkerregistry.h"

namespace {
constexpr int IdleRoundLimit = 100;

QImage loadAnyFormat(const QString& path)
{
    QImage image;
    if (image.load(path))
        return image;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray& format : formats) {
        if (image.load(path, format.constData()))
            return image;
    }
    return QImage();
}

} // namespace

ImageTrimmer::~ImageTrimmer()
{
    m_stopped = 1;
    wait();
}

int ImageTrimmer::heightLimit()
{
    // Settled on first use and kept for the process.
    static const int limit = [] {
        const bool retina = AppPref::instance()->distributionValue(QStringLiteral("supportRetina"), false).toBool();
        return retina ? 120 : 60;
    }();
    return limit;
}

void ImageTrimmer::addJob(const QString& source, const QString& target, const QString& key, int index)
{
    // The limit reads the settings, which belong to the caller's thread:
    // settle it here, before the worker needs it.
    heightLimit();
    m_idleRounds = 0;
    bool restart = false;
    {
        QMutexLocker lock(&m_mutex);
        m_jobs.append({source, target, key, index});
        restart = !m_working && isRunning();
    }
    // The worker decided to end after its last look at the queue: wait for
    // it and start it again, so that this job is not left behind.
    if (restart) {
        wait();
        start();
    }
}

void ImageTrimmer::start()
{
    // The program stops the thread and waits for it before it tears down.
    if (!m_registered) {
        m_registered = true;
        VokWorkerRegistry::instance()->addThread(this, [this] { stop(); });
    }
    m_idleRounds = 0;
    m_stopped = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_working = true;
    }
    QThread::start(InheritPriority);
}

void ImageTrimmer::stop()
{
    m_stopped = 1;
}

bool ImageTrimmer::takeJob(ImageTrimJob& job, bool& stopNow)
{
    QMutexLocker lock(&m_mutex);
    stopNow = false;
    if (!m_jobs.isEmpty()) {
        job = m_jobs.takeFirst();
        return true;
    }
    if (m_idleRounds >= IdleRoundLimit || m_stopped) {
        m_working = false;
        stopNow = true;
    }
    return false;
}

void ImageTrimmer::run()
{
    if (m_stopped) {
        QMutexLocker lock(&m_mutex);
        m_working = false;
        return;
    }
    while (true) {
        if (m_stopped) {
            QMutexLocker lock(&m_mutex);
            m_working = false;
            return;
        }
        ImageTrimJob job;
        bool stopNow = false;
        if (takeJob(job, stopNow)) {
            trim(job);
            continue;
        }
        if (stopNow) {
            m_stopped = 1;
            return;
        }
        msleep(10);
        ++m_idleRounds;
    }
}

void ImageTrimmer::trim(const ImageTrimJob& job)
{
    QDir().mkpath(QFileInfo(job.target).absolutePath());
    const QImage image = loadAnyFormat(job.source);
    if (!image.isNull()) {
        const int limit = heightLimit();
        if (image.height() > limit)
            image.scaledToHeight(limit, Qt::SmoothTransformation).save(job.target);
        else
            QFile::copy(job.source, job.target);
    }
    emit imageCropFinished(job.source, job.target, job.key, job.index);
}
