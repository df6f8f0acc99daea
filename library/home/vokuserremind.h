#pragma once

#include <vector>

#include <QFrame>
#include <QStringList>
#include <QVariant>

#include "vokreminderwork.h"

class QMovie;
class QPushButton;
class Tovlabel;

// The home page's one-line task panel: a picture, a text that says whether
// there are tasks today and a Review button. It takes the day's tasks from
// the reminder thread, opens the remind dialog and forwards its requests.
class VokUserRemind : public QFrame
{
    Q_OBJECT
    // Link colour, colour of the new count, colour of the due count; a value
    // that is not three parts is ignored (skins set it as a property).
    Q_PROPERTY(QString remindColors READ remindColors WRITE setRemindColors)
public:
    explicit VokUserRemind(QWidget* parent = nullptr);

    int taskCount() const { return m_dueSum + m_newSum; }
    int dueCount(int kbiid) const;
    std::vector<int> dueKbaseIds() const;
    // Forgets the tasks (another user signs in).
    void reset();
    int state() const { return m_state; }

    QString remindColors() const;
    void setRemindColors(const QString& colors);

    QString tasksText() const;
    QPushButton* reviewButton() const { return m_review; }
    Tovlabel* pictureLabel() const { return m_picture; }

signals:
    void reviewKbase(int kbiid);
    void taskInfoRefreshed(int count);
    // The remind dialog's Study or notebook Review (VokRemindDialog::
    // learnBookByNum): the main window starts it.
    void remindLearn(int mode, int count, const QString& bookId, int kbiid);
    void schedule(const QString& path, const QString& title);

public slots:
    void initPanel();
    void onUpdatePanel();
    void onTaskInfoChanged(const QVariant& tasks, int notebookNew, int notebookDue);
    // The learning data cannot be read: the tasks are unknown, which is
    // not the same as none.
    void onTaskInfoUnknown();
    void showRemindDlg();
    void onReviewKbase(int kbiid);
    void onReviewKbase();

private:
    void showStill();
    static QString unknownText();

    Tovlabel* m_picture = nullptr;
    Tovlabel* m_text = nullptr;
    QPushButton* m_review = nullptr;
    QMovie* m_movie = nullptr;
    int m_dueSum = 0;
    int m_newSum = 0;
    int m_state = 0;
    VokTaskMap m_tasks;
    int m_notebookNew = 0;
    int m_notebookDue = 0;
    QStringList m_colors{QStringLiteral("black"), QStringLiteral("#55AFAF"), QStringLiteral("#B45050")};
};
