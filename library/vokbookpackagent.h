#pragma once

#include <functional>

#include <QObject>
#include <QString>

// What a book's header bar asks of the download of the book's pack and of
// its voice pack: their states, start and stop, the progress signals (the
// voice pack as a negative id) and the facts of the pack for its labels.
//
// The program installs the maker of the download layer's agent. Without
// one, the bar gets an agent that only knows what is on disk: an installed
// pack has nothing to download, and a download cannot be started.
class VokBookPackAgent : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<VokBookPackAgent*(QObject* parent)>;

    // States of downloadState().
    enum State {
        ToDownload = 0,      // the pack still has to be downloaded
        NothingToDownload = 1,
        Downloading = 2,     // queued or running
    };

    // The facts of a pack that its book's bar shows.
    struct PackFacts
    {
        bool known = false;
        QString name;
        int bookCount = 0;
        int subBookCount = 0;
        qint64 size = 0;
        bool hasVoice = false;
        qint64 voiceSize = 0;
    };

    // The maker of the agents; empty restores the default.
    static void setFactory(Factory factory);
    static VokBookPackAgent* create(QObject* parent);

    using QObject::QObject;

    virtual void setPack(int packId) = 0;
    virtual int downloadState(bool voice) const = 0;
    // False when the download cannot start (or stop) now.
    virtual bool startDownload(bool voice) = 0;
    virtual bool cancelDownload(bool voice) = 0;
    virtual PackFacts packFacts(int packId) const = 0;

signals:
    void packDownloadSyncStarted(int packId);
    void packDownloadSyncFinished(int packId);
    void packDownloadSyncCanceled(int packId);
    void packDonwloadProgress(int packId, int percent);
};
