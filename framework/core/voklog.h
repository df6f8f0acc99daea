#pragma once

#include <atomic>

#include <QObject>
#include <QString>

// The in-program log shown by the log page. Lines at a level above the
// threshold are dropped; level 1 is an error (shown in red), 2 an ordinary line.
class VokLog : public QObject
{
    Q_OBJECT
public:
    static VokLog* instance();

    void setLevel(int level);
    int level() const;

    void log(int level, const QString& message);
    static void error(const QString& message);
    static void info(const QString& message);

signals:
    void newLog(const QString& message, const QString& html);

private:
    VokLog();
    std::atomic<int> m_level{0};
};
