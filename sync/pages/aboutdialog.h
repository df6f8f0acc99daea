#pragma once

#include <QUrl>

#include "tovdialog.h"

class QAbstractButton;
class QLabel;
class QPushButton;

// The program's name and version, with a link to the product web site and
// one for feedback: the server's feedback page inside the program, or in
// the Japanese edition a prepared mail in the user's mail program. One
// dialog serves the whole run; closing only hides it.
class AboutDialog : public TovDialog
{
    Q_OBJECT
public:
    // Where the Japanese edition's feedback mails go.
    static const char* const SupportMailAddress;

    // The dialog, made hidden on the first call.
    static AboutDialog* instance();
    static AboutDialog* existing();

    // The server page of the feedback form for this distribution.
    static QString feedbackPath();
    // The prepared feedback mail of the Japanese edition.
    static QUrl feedbackMail(const QString& appName, const QString& userName);

    QLabel* versionLabel() const { return m_versionLabel; }
    QLabel* feedbackLabel() const { return m_feedbackLabel; }
    QPushButton* closeButtonWidget() const { return m_closeButton; }

signals:
    void feedback(const QString& path, const QString& title);

public slots:
    void onMore();
    void onFeedback();
    void onClicked(QAbstractButton* button);

private:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* m_versionLabel = nullptr;
    QLabel* m_feedbackLabel = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_commentsButton = nullptr;
};
