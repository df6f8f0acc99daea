#pragma once

#include <QMetaType>
#include <QString>

// One file transfer as the download queue and the media downloader see it.
// The queue fills only the two texts (URL and local target path); the
// downloader keeps the krecord's book id and object id there and adds the
// picture number (-1 for a sound) and the start time.
struct DownloadTask
{
    QString first;
    QString second;
    int index = -1;
    // Seconds since the epoch on VokClock; 0 while the task only waits.
    qint64 startedAt = 0;
};

Q_DECLARE_METATYPE(DownloadTask)
