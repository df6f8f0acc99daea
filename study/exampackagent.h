#pragma once

#include <functional>

#include <QObject>
#include <QString>

// What the exam option page asks of a pack download: the book data of one
// pack, started and cancelled from the page, with its progress and its end.
// Every signal carries the pack iid. The program installs the maker of the
// agent it has; without one the page gets an ExamPackFetch, which fetches
// the pack's files from the sync server itself.
class ExamPackAgent : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<ExamPackAgent*(QObject* parent)>;

    // The maker of the agents; empty restores the default.
    static void setFactory(Factory factory);
    static ExamPackAgent* create(QObject* parent);

    using QObject::QObject;

    virtual void setPack(int packId) = 0;
    // voice false: the book data. False when the download cannot start (or
    // be cancelled) now.
    virtual bool startDownload(bool voice) = 0;
    virtual bool cancelDownload(bool voice) = 0;
    // The name of a pack of the catalogue, for the page's text.
    virtual QString packName(int packId) const = 0;

signals:
    void packDownloadSyncStarted(int packId);
    void packDownloadSyncFinished(int packId);
    void packDownloadSyncCanceled(int packId);
    void packDownloadSyncFailed(int packId);
    void packDonwloadProgress(int packId, int percent);
};
