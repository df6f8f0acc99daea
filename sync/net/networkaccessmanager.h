#pragma once

#include <QNetworkAccessManager>

#include "voksingleton.h"

// The one network access manager of the process: every server session
// issues its requests on it, so connections to the server are reused. Lives
// on the GUI thread from first use until the program's end; tests destroy
// it before they stop a server.
class NetworkAccessManager : public QNetworkAccessManager, public VokSingleton<NetworkAccessManager>
{
    Q_OBJECT
    friend class VokSingleton<NetworkAccessManager>;

protected:
    // A request with a body leaves without Nagle's delay on a kept-alive
    // connection (VokLowDelaySockets).
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    NetworkAccessManager() = default;
    ~NetworkAccessManager() override;
};
