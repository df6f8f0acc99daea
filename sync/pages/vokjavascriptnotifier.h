#pragma once

#include <QObject>
#include <QString>

// The object pages see as "notifier": a page calls notifier.signalNotify(text)
// and the text comes out of signalNotify(QString) unchanged. The web channel
// only carries calls of slots, so the page's call reaches notify(), which
// passes the text on.
class VokJavaScriptNotifier : public QObject
{
    Q_OBJECT
public:
    explicit VokJavaScriptNotifier(QObject* parent = nullptr);

signals:
    void signalNotify(const QString& text);

public slots:
    void notify(const QString& text);
};
