#include "networkaccessmanager.h"

#include "voklowdelaysockets.h"

NetworkAccessManager::~NetworkAccessManager()
{
    // Kept connections go with the manager, not with a server stopped later.
    clearConnectionCache();
}

QNetworkReply* NetworkAccessManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                   QIODevice* outgoingData)
{
    // Before the request is handed to the connection's thread: the body
    // follows the headers only once this thread has answered for it, so the
    // connection it will use sends without the delay by then. A request
    // without a body goes out in one write and never waits. A new
    // connection's first request goes before its socket exists; a server
    // acknowledges a new connection's first segments at once.
    if (outgoingData)
        VokLowDelaySockets::applyToOpenConnections();
    return QNetworkAccessManager::createRequest(operation, request, outgoingData);
}
