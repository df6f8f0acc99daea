#pragma once

#include <QString>

#include "voksheet.h"

class QAction;
class QTextEdit;
class QTimer;

// The page on which the user reads the in-program log: every line VokLog
// records while the page exists is appended, errors in red. Lines that come
// within 200 ms of each other are shown in one refresh of the view.
class VokLogSheet : public VokSheet
{
    Q_OBJECT
public:
    explicit VokLogSheet(QWidget* parent = nullptr);

    // Past this many characters the next line starts a fresh buffer.
    static constexpr int MaxBufferChars = 61440;
    static constexpr int RefreshIntervalMs = 200;

    QTextEdit* logView() const { return m_logView; }
    QAction* clearAction() const { return m_clearAction; }
    QString buffer() const { return m_buffer; }
    bool isRefreshPending() const;

public slots:
    void onNewLog(const QString& message, const QString& html);
    // A login succeeded (the main window connects the account controller):
    // another user's login empties the view.
    void onLoginSucceed();
    void onMoveBottom();
    void onClearLog();

private:
    QTextEdit* m_logView = nullptr;
    QAction* m_clearAction = nullptr;
    QString m_userId;
    QString m_buffer;
    QTimer* m_refreshTimer = nullptr;
};
