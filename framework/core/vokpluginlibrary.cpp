/*
 * Looks for a library in the program's folder and then in Qt's library paths, loads it, and keeps
 * and logs the error on failure.
 */
#include "vokpluginlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include "voklog.h"

VokPluginLibrary::VokPluginLibrary(const char* fileName, const QString& kind)
    : m_fileName(fileName)
    , m_kind(kind)
{ }

QString VokPluginLibrary::path() const
{
    QStringList folders{QCoreApplication::applicationDirPath()};
    folders += QCoreApplication::libraryPaths();
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QLatin1String(m_fileName));
        if (QFileInfo::exists(path))
            return path;
    }
    // Found nowhere: the path beside the program still goes to the loader, whose error then
    // reports the failure.
    return QDir(folders.first()).filePath(QLatin1String(m_fileName));
}

QObject* VokPluginLibrary::load()
{
    QPluginLoader loader(path());
    QObject* root = loader.instance();
    if (!root)
        fail(loader.errorString());
    // The loader's destructor does not unload the library, so root outlives it.
    return root;
}

void VokPluginLibrary::fail(const QString& error)
{
    m_error = error;
    VokLog::error(QStringLiteral("VokPluginLibrary: no %1: %2").arg(m_kind, error));
}
