/*
 * Passes speech and picture requests on to the Speaker and Downloader singletons and relays their
 * signals as its own. The relays are connected once, in the constructor, and each forwards its
 * arguments unchanged.
 */
#include "cardmedia.h"

#include "downloader.h"
#include "speaker.h"

CardMedia::CardMedia()
{
    connectServices();
}

void CardMedia::connectServices()
{
    connect(Speaker::instance(), &Speaker::autoReadChanged, this, &CardMedia::autoReadChanged);
    connect(Downloader::instance(), &Downloader::downLoadFininshed, this, &CardMedia::downLoadFininshed);
}

void CardMedia::speak(const VokKrecord& krecord, int mode)
{
    // Sent first, so directly connected listeners learn of the request before the speaker acts on
    // it.
    emit speakRequested(krecord, mode);
    Speaker::instance()->speakForMe(krecord, mode);
}

void CardMedia::cancelSpeech()
{
    Speaker::instance()->cancelSpeakForMe();
}

void CardMedia::clearSpeechWaiting()
{
    Speaker::instance()->clearWaiting();
}

void CardMedia::setAutoRead(bool on)
{
    Speaker::instance()->setAutoRead(on);
}

void CardMedia::clearDownloadWaiting()
{
    Downloader::instance()->clearWaiting();
}

void CardMedia::downloadImage(const QString& bookId, const QString& krecordId, int number)
{
    Downloader::instance()->downLoadImageFileForKrecord(bookId, krecordId, number);
}

void CardMedia::downloadImages(const VokKrecord& krecord)
{
    Downloader::instance()->downLoadImageFilesForKrecord(krecord);
}
