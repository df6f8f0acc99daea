#pragma once

#include <QList>
#include <QString>

// The sync servers a user may log in to, from "servers_local.txt" and then
// "servers.txt" in the program's root folder: every top-level key of those
// INI files is one server, its name the key (UTF-8) and its value the base
// URL. Without any entry the list is the one built-in server.
class VokServerList
{
public:
    struct Server
    {
        QString name;
        QString url;
    };

    static QList<Server> read(const QString& rootDir);
    static QString builtInName();
};
