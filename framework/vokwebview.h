#pragma once

#include <QString>
#include <QUrl>

class QObject;
class QWidget;

// One web view made by the web engine library. The widget belongs to the
// parent it was made with; this interface lives and dies with it.
class VokWebView
{
public:
    virtual ~VokWebView() = default;

    virtual QWidget* widget() = 0;
    virtual void setHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    // Scripts and plug-ins of the documents; on for a new view.
    virtual void setScriptsEnabled(bool enabled) = 0;
    virtual bool scriptsEnabled() const = 0;
    // Offers object to the documents under name through a web channel.
    virtual void registerChannelObject(const QString& name, QObject* object) = 0;
    // Runs the web channel's own script and then setup in every main-frame
    // document created from now on; a second call with the same name does
    // nothing. False when the channel's script cannot be read.
    virtual bool installChannelScript(const QString& name, const QString& setup) = 0;
};
