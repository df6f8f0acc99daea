#pragma once

#include <QNetworkAccessManager>

// The one network access manager of the process: every server session
// issues its requests on it, so connections to the server are reused. Lives
// on the GUI thread from first use until the program's end.
class NetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    static NetworkAccessManager* instance();
    // Called at exit; tests call it before they stop a server.
    static void destroyInstance();

private:
    NetworkAccessManager() = default;
};
