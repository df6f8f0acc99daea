#pragma once

#include <functional>

#include <QFrame>

class QLabel;
class QPushButton;

// The current-book panel of the exam option page: the name of the user's
// current book and a button. It opens nothing itself: clicks become
// signals the page forwards. This plain panel shows the name and the
// button; the program may install the maker of a richer panel (the home
// page's, with its cover and progress bar) with the same signals and slots.
class CurrentBookPanel : public QFrame
{
    Q_OBJECT
public:
    using Factory = std::function<CurrentBookPanel*(QWidget* parent)>;

    // The maker of the panels; empty restores the plain panel.
    static void setFactory(Factory factory);
    static CurrentBookPanel* create(QWidget* parent);

    explicit CurrentBookPanel(QWidget* parent = nullptr);

    virtual void setLearnButton(const QString& text, const QString& toolTip);
    QLabel* nameLabel() const { return m_name; }
    // The book's whole name, which the label may show cut short.
    QString bookName() const { return m_fullName; }
    QPushButton* learnButton() const { return m_learn; }

signals:
    void showBookSheet();
    void showStatBar(const QString& bookId);
    void learnClicked();

public slots:
    // Shows the current book again (AppPref's current book id).
    virtual void onCurrentBookChanged();
    // The user wants another book.
    virtual void onBookNameClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitName();

    QString m_fullName;
    QLabel* m_name = nullptr;
    QPushButton* m_learn = nullptr;
};
