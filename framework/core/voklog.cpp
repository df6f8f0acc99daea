/*
 * Filters messages by level, echoes those kept to qDebug and emits them raw and as HTML.
 */
#include "voklog.h"

#include <QDateTime>
#include <QDebug>

VokLog::VokLog() = default;

VokLog* VokLog::instance()
{
    static VokLog log;
    return &log;
}

void VokLog::setLevel(int level)
{
    m_level = level;
}

int VokLog::level() const
{
    return m_level;
}

// The threshold starts at 0, which drops errors (1) and ordinary lines (2) alike until setLevel
// raises it.
void VokLog::log(int level, const QString& message)
{
    // Called from worker threads too; listeners connect with a queued
    // connection when they live on the GUI thread.
    if (level > m_level)
        return;
    qDebug().noquote() << message;
    QString line = QStringLiteral("%1 : %2")
                       .arg(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"), message);
    // Escaped before the markup is added, so a message's own tags show as text.
    if (level == 1)
        line = QStringLiteral("<li style=\"color:red;\">%1</li>").arg(line.toHtmlEscaped());
    else
        line = QStringLiteral("%1<br>").arg(line.toHtmlEscaped());
    emit newLog(message, line);
}

void VokLog::error(const QString& message)
{
    instance()->log(1, message);
}

void VokLog::info(const QString& message)
{
    instance()->log(2, message);
}
