#pragma once

#include <QObject>
#include <QString>

#include "vokkrecord.h"
#include "voksingleton.h"

// The speaker and the media downloader as the question cards and the picture
// viewer use them: one narrow place through which every card asks for
// speech and pictures and hears about finished downloads, so that the cards
// never depend on how sound is played or files are fetched.
class CardMedia : public QObject, public VokSingleton<CardMedia>
{
    Q_OBJECT
    friend class VokSingleton<CardMedia>;
public:
    // Speaks the krecord in the card's display mode.
    void speak(const VokKrecord& krecord, int mode);
    // Stops the current and queued speech.
    void cancelSpeech();
    // Drops a speech request that has not started yet.
    void clearSpeechWaiting();
    void setAutoRead(bool on);

    // Drops picture requests that wait behind a running transfer.
    void clearDownloadWaiting();
    // Fetches one picture of a krecord (now or after the running transfer).
    void downloadImage(const QString& bookId, const QString& krecordId, int number);
    // Fetches every picture of a picture krecord that is on no book folder.
    void downloadImages(const VokKrecord& krecord);

signals:
    // A card asked for the krecord to be spoken.
    void speakRequested(const VokKrecord& krecord, int mode);
    // The per-user auto-read switch changed.
    void autoReadChanged(bool on);
    // A picture (number >= 1) or the sound (-1) of a krecord is on disk (ok)
    // or could not be had.
    void downLoadFininshed(const QString& krecordId, int number, bool ok);

private:
    CardMedia();
    void connectServices();
};
