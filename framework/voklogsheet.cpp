/*
 * Shows the program's log as it grows. Each new line goes into a buffer and starts a timer; when
 * that fires, the whole buffer is set as the page's HTML, so a burst of lines costs one redraw.
 */
#include "voklogsheet.h"

#include <QAction>
#include <QTextEdit>
#include <QTimer>

#include "apppref.h"
#include "voklog.h"

VokLogSheet::VokLogSheet(QWidget* parent)
    : VokSheet(parent)
{
    setTitle(tr("log view"));

    m_logView = new QTextEdit(this);
    m_logView->setObjectName(QStringLiteral("logView"));
    m_logView->setFocusPolicy(Qt::StrongFocus);
    m_clearAction = addToolbarAction(tr("Clear Log"), QStringLiteral("clearLog"));
    connect(m_clearAction, &QAction::triggered, this, &VokLogSheet::onClearLog);
    m_logView->setReadOnly(true);
    addCenterWidget(m_logView);

    // Lines logged on worker threads reach the page on the GUI thread.
    connect(VokLog::instance(), &VokLog::newLog, this, &VokLogSheet::onNewLog, Qt::QueuedConnection);

    m_logView->clear();
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(RefreshIntervalMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &VokLogSheet::onMoveBottom);

    setFixedBackText(false);
}

bool VokLogSheet::isRefreshPending() const
{
    return m_refreshTimer->isActive();
}

void VokLogSheet::onNewLog(const QString& /*message*/, const QString& html)
{
    // Tested before appending, so the buffer may exceed the limit by its last line. It is then
    // dropped whole, and the page starts over with the newest line.
    if (m_buffer.size() > MaxBufferChars)
        m_buffer.clear();
    m_buffer += html;
    // Starting a running timer restarts its interval.
    m_refreshTimer->start();
}

void VokLogSheet::onMoveBottom()
{
    m_logView->setHtml(m_buffer);
    if (m_logView->isVisible()) {
        m_logView->moveCursor(QTextCursor::End);
        m_logView->ensureCursorVisible();
    }
    // The timer repeats by default; stopped here, it rests until the next line.
    m_refreshTimer->stop();
}

void VokLogSheet::onLoginSucceed()
{
    const QString uid = AppPref::instance()->currentUserId();
    if (uid == m_userId)
        return;
    m_userId = uid;
    m_logView->clear();
}

void VokLogSheet::onClearLog()
{
    // The buffer goes too, or the next refresh would bring the old lines back.
    m_buffer.clear();
    m_logView->clear();
}
