#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include "voksingleton.h"

class QNetworkReply;

// The program's client of the microblog service: it holds the program's
// consumer key and secret (shipped scrambled in the settings file), keeps
// the user's access token and its expiry per user in the settings (both
// scrambled), and posts texts. Every post ends in sendSucceeded() or
// sendFailed(), at the latest when it has moved no data for the transfer
// time-out or has run for the post deadline. The service's address is
// "sinaweibo_api_host" of the settings file.
class SinaWeibo : public QObject, public VokSingleton<SinaWeibo>
{
    Q_OBJECT
    friend class VokSingleton<SinaWeibo>;
public:
    // Settings of one user: the token and its expiry (seconds since 1970).
    static QString tokenKey(const QString& uid);
    static QString expireKey(const QString& uid);

    // Reads the program's credentials and the current user's token again.
    void init();
    // A stored token whose expiry had not passed when it was read.
    bool hasValidToken() const;
    // Takes a token the service just issued; expiresIn is seconds (text that
    // is no number counts as 0).
    void setToken(const QString& token, const QString& expiresIn);
    // Starts a post; false when there is no valid token to post with. A
    // picture path posts the picture with the text.
    bool send(const QString& text, const QString& picturePath);

    static constexpr int DefaultTransferTimeoutMs = 30000;
    static constexpr int DefaultPostDeadlineMs = 120000;
    // The limits of the posts started from now on (tests shorten them).
    void setTimeouts(int transferMs, int deadlineMs);

    QString consumerKey() const { return m_consumerKey; }
    QString consumerSecret() const { return m_consumerSecret; }
    QUrl apiHost() const { return m_apiHost; }
    // The page on which the user lets the program post.
    QUrl authorizeUrl(const QString& redirectUri) const;

signals:
    void sendSucceeded();
    void sendFailed();

private:
    SinaWeibo();
    void readToken();
    void onReplyFinished(QNetworkReply* reply);

    int m_transferTimeoutMs = DefaultTransferTimeoutMs;
    int m_postDeadlineMs = DefaultPostDeadlineMs;
    bool m_tokenValid = false;
    QString m_token;
    QString m_consumerKey;
    QString m_consumerSecret;
    QUrl m_apiHost;
};
