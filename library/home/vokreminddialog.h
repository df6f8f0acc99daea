#pragma once

#include <QMap>

#include "tovdialog.h"
#include "vokremindplan.h"

class QButtonGroup;
class QVBoxLayout;

// The day's tasks by kbase (and the notebook), each with Study and Review,
// plus Schedule and Close. It picks the book and the number of items of a
// study and asks the main window to start it.
class VokRemindDialog : public TovDialog
{
    Q_OBJECT
public:
    explicit VokRemindDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Only a message and the button bar.
    void setMessage(const QString& text);
    // One row per kbase with tasks, the notebook first.
    void setTasks(const VokTaskMap& tasks, int notebookNew, int notebookDue);

    // The never-studied items of the book the last study chose.
    int bookNewCount() const { return m_bookNewCount; }

signals:
    void reviewKbase(int kbiid);
    // mode: the study option (1 review the notebook, 0 learn new items, 5
    // learn from the notebook); bookId may be empty when no book was found.
    void learnBookByNum(int mode, int count, const QString& bookId, int kbiid);
    void schedule(const QString& path, const QString& title);

public slots:
    void hideRemind();
    void onReviewKbase(int kbiid);
    void onStudyKbaseDlg(int kbiid);
    void onSchedule();

private:
    void addRow(QVBoxLayout* layout, const VokRemindPlan::Row& row);
    void addButtonBar();

    QButtonGroup* m_reviewButtons = nullptr;
    QButtonGroup* m_studyButtons = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    // kbase iid -> new items left today, for rows that have any.
    QMap<int, int> m_newQuota;
    int m_notebookDue = 0;
    int m_bookNewCount = 0;
};
