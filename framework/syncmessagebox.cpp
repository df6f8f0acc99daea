/*
 * Spaces queued texts out in time: each post adds a text and starts its own single-shot timer, and
 * each timer shows the text at the front of the queue.
 */
#include "syncmessagebox.h"

#include <QLabel>
#include <QTimer>
#include <QVariant>

#include "vokclock.h"

SyncMessageBox::SyncMessageBox(QWidget* parent)
    : TovMessageBox(NoIcon, QString(), QString(), QDialogButtonBox::NoButton, QDialogButtonBox::NoButton,
                    true, parent)
{
}

void SyncMessageBox::postMessage(const QString& message)
{
    messages.append(message);
    const qint64 now = VokClock::instance()->msecsSinceEpoch();
    // With nextShowTime at 1000, two posts at time 1000 get delays of 50 and 100; after a long
    // pause the result is negative and becomes 0.
    qint64 delay = nextShowTime - now + MessageGapMs;
    if (delay < 0)
        delay = 0;
    nextShowTime = now + delay;
    QTimer::singleShot(static_cast<int>(delay), this, &SyncMessageBox::showMessage);
}

void SyncMessageBox::showMessage()
{
    if (messages.isEmpty())
        return;
    const QString message = messages.takeFirst();
    if (message.isEmpty()) {
        setProperty("notified", true);
        close();
        return;
    }
    setProperty("notified", false);
    textLabel()->setText(message);
}
