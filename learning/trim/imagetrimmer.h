#pragma once

#include <atomic>

#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>

#include "voksingleton.h"

// One picture to shrink: read source, write target; key and index are the
// caller's own tags, handed back with the result.
struct ImageTrimJob
{
    QString source;
    QString target;
    QString key;
    int index = -1;
};

// Makes the small copies of item pictures for lists and thumbnail strips on a
// thread of its own: pictures taller than the thumbnail height are scaled
// down to it, smaller ones are copied. Every job is answered by
// imageCropFinished, whether a picture was written or not. The thread ends
// after about a second without work; a job queued meanwhile starts it again.
class ImageTrimmer : public QThread, public VokSingleton<ImageTrimmer>
{
    Q_OBJECT
    friend class VokSingleton<ImageTrimmer>;
public:
    void addJob(const QString& source, const QString& target, const QString& key, int index);
    void start();
    void stop();

    // The thumbnail height: 60 pixels, 120 when the distribution asks for
    // double-resolution pictures.
    static int heightLimit();

signals:
    void imageCropFinished(const QString& source, const QString& target, const QString& key, int index);

protected:
    void run() override;

private:
    ImageTrimmer() = default;
    // Stops and waits for the thread first.
    ~ImageTrimmer() override;
    // The next job, or false when the queue is empty. The decision to stop
    // is taken under the same lock as addJob's, so a job queued while the
    // thread ends is never stranded.
    bool takeJob(ImageTrimJob& job, bool& stopNow);
    void trim(const ImageTrimJob& job);

    QVector<ImageTrimJob> m_jobs;
    std::atomic<int> m_stopped{0};
    QMutex m_mutex;
    std::atomic<int> m_idleRounds{0};
    // Set while run() works; guarded by m_mutex.
    bool m_working = false;
    bool m_registered = false;
};
