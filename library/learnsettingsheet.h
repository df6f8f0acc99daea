#pragma once

#include <QString>

#include "voksheet.h"

class QAbstractItemDelegate;
class QLabel;
class QListWidget;
class QListWidgetItem;

// The learning options page: six single-choice lists whose choice is written
// at once to the current user's learning preferences, which the learning
// engine reads from the next item on.
class LearnSettingSheet : public VokSheet
{
    Q_OBJECT
public:
    // delegate: the painter of the rows (the settings page's, which marks
    // the chosen row).
    explicit LearnSettingSheet(QAbstractItemDelegate* delegate, QWidget* parent = nullptr);
    ~LearnSettingSheet() override;

    // Loads the current user's values into the lists.
    void refresh();
    // Back: tells the program the options changed when one was written.
    void closeSheet() override;

    // The rows shown for stored pause values (milliseconds).
    static int knownRowFor(int pauseYes);
    static int forgetRowFor(int pauseNo);

    QListWidget* showAnswerList() const { return m_showAnswer; }
    QListWidget* newItemOrderList() const { return m_newItemOrder; }
    QListWidget* reviewItemOrderList() const { return m_reviewOrder; }
    QListWidget* reviewSchemeList() const { return m_reviewScheme; }
    QListWidget* forgetList() const { return m_forget; }
    QListWidget* knownList() const { return m_known; }
    QString userId() const { return m_userId; }

signals:
    void settingChanged();

public slots:
    void setFirstStudyAnswer(QListWidgetItem* item);
    void setStudyOrder(QListWidgetItem* item);
    void setReviewOrder(QListWidgetItem* item);
    void setReviewScheme(QListWidgetItem* item);
    void setKnownDelay(QListWidgetItem* item);
    void setForgetDelay(QListWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupUi(QWidget* frame);
    QListWidget* option(QLayout* layout, const char* labelName, const char* labelText, const char* listName,
                        const QStringList& rows);
    bool initializing() const;

    QListWidget* m_showAnswer = nullptr;
    QListWidget* m_newItemOrder = nullptr;
    QListWidget* m_reviewOrder = nullptr;
    QListWidget* m_reviewScheme = nullptr;
    QListWidget* m_forget = nullptr;
    QListWidget* m_known = nullptr;
    QString m_userId;
    bool m_changed = false;
};
