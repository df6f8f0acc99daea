/*
 * Gathers the login servers by appending the entries of two optional INI files to one list, so a
 * name present in both files appears twice.
 */
#include "vokserverlist.h"

#include <QFileInfo>
#include <QSettings>

#include "apppref.h"

namespace {

void readFile(const QString& path, QList<VokServerList::Server>& servers)
{
    if (!QFileInfo::exists(path))
        return;
    QSettings file(path, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    // childKeys() leaves out keys inside a [section].
    const QStringList keys = file.childKeys();
    for (const QString& key : keys) {
        // The INI reader hands key bytes over one to a character; the names
        // are UTF-8.
        servers.append({QString::fromUtf8(key.toLatin1()), file.value(key).toString()});
    }
}

} // namespace

QList<VokServerList::Server> VokServerList::read(const QString& rootDir)
{
    QList<Server> servers;
    readFile(rootDir + QStringLiteral("/servers_local.txt"), servers);
    readFile(rootDir + QStringLiteral("/servers.txt"), servers);
    // One entry in either file is enough to keep the built-in server out.
    if (servers.isEmpty())
        servers.append({builtInName(), AppPref::defaultServerDomain()});
    return servers;
}

QString VokServerList::builtInName()
{
    return QStringLiteral("kalvo-pelmo");
}
