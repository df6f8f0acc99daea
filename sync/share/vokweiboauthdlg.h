#pragma once

#include <QPointer>
#include <QUrl>

#include "sinaweibo.h"
#include "tovdialog.h"
#include "webviewcontainer.h"

class QCloseEvent;

// Lets the user allow the program to post: the service's authorisation page
// in a web view, whose final redirect carries the access token in its
// fragment. It is also the share dialog's one way to post: it makes the
// microblog client on first need and passes its outcome on. Closing it ends
// the authorisation with authFinished() when a valid token is stored, else
// authCanceled().
class VokWeiboAuthDlg : public TovDialog
{
    Q_OBJECT
public:
    explicit VokWeiboAuthDlg(QWidget* parent = nullptr,
                             Qt::WindowFlags flags = Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint);
    ~VokWeiboAuthDlg() override;

    // The product site's page the service sends the token to.
    static QString redirectUri();

    void ensureWeibo();
    bool isAuthorized();
    // Shows the dialog and loads the authorisation page.
    bool startAuth();
    void send(const QString& text, const QString& picturePath);

    WebViewContainer* container() const { return m_container; }

signals:
    void authFinished();
    void authCanceled();
    void sendSucceeded();
    void sendFailed();

public slots:
    void onAuthFinished(const QUrl& url);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<WebViewContainer> m_container;
    QPointer<SinaWeibo> m_weibo;
    bool m_authRunning = false;
};
