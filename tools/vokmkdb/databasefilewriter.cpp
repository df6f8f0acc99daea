#include "databasefilewriter.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryFile>

DatabaseFileWriter::DatabaseFileWriter(const QString& target)
    : m_target(QFileInfo(target).absoluteFilePath())
{
}

DatabaseFileWriter::~DatabaseFileWriter()
{
    close();
    if (!m_committed && !m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
}

bool DatabaseFileWriter::open()
{
    const QFileInfo info(m_target);
    if (!QDir().mkpath(info.absolutePath())) {
        m_error = QStringLiteral("cannot make folder %1").arg(info.absolutePath());
        return false;
    }
    // QTemporaryFile only picks a free name here; SQLite takes an empty file
    // for an empty database.
    QTemporaryFile temp(m_target + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        m_error = QStringLiteral("cannot create a temporary file beside %1: %2")
                      .arg(m_target, temp.errorString());
        return false;
    }
    m_tempPath = temp.fileName();
    temp.close();

    m_connectionName = QStringLiteral("dbwriter:") + m_tempPath;
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(m_tempPath);
    if (!m_db.open()) {
        m_error = QStringLiteral("cannot open %1: %2").arg(m_tempPath, m_db.lastError().text());
        return false;
    }
    return true;
}

void DatabaseFileWriter::close()
{
    if (m_connectionName.isEmpty())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

bool DatabaseFileWriter::commit()
{
    if (m_tempPath.isEmpty()) {
        m_error = QStringLiteral("nothing was built for %1").arg(m_target);
        return false;
    }
    close();
    // The temporary file is private to its owner; the template is read by
    // whoever runs the program.
    QFile::setPermissions(m_tempPath,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther);
    // rename() replaces the target in one step on POSIX systems; QFile::rename
    // would refuse an existing target.
    if (std::rename(
            QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_target).constData())
        != 0) {
        m_error = QStringLiteral("cannot rename %1 to %2").arg(m_tempPath, m_target);
        return false;
    }
    m_committed = true;
    return true;
}
