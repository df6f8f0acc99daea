#pragma once

#include <QStringList>

#include "tovmessagebox.h"

// A message box without icon or buttons that shows a queue of short messages
// one after another, at least 50 ms apart; an empty message closes it.
class SyncMessageBox : public TovMessageBox
{
    Q_OBJECT
public:
    explicit SyncMessageBox(QWidget* parent = nullptr);

    void postMessage(const QString& message);
    int pendingCount() const { return messages.size(); }

    static constexpr int MessageGapMs = 50;

public slots:
    void showMessage();

private:
    qint64 nextShowTime = 0;
    QStringList messages;
};
