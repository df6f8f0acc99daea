#pragma once

#include <QFrame>
#include <QString>
#include <QVariant>

#include "vokbook.h"

class LearnProgressBar;
class QPushButton;
class Tovlabel;

// The panel of the user's current book: a cover button, the book's name, a
// bar of the studied and mastered shares and a Learn button. It opens
// nothing itself: clicks become signals its host forwards. The bar follows
// the rank counts the reminder thread delivers for the book. While the user
// has not chosen a book, the edition's default book is shown and the name
// alternates with the prompt to choose one every three seconds.
class CurrentBookWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int AlternationMs = 3000;
    static constexpr int MinimumNameWidth = 60;

    explicit CurrentBookWidget(QWidget* parent = nullptr);

    void showLearnButton();
    void setLearnButton(const QString& text, const QString& toolTip);

    VokBook book() const { return m_book; }
    QPushButton* coverButton() const { return m_cover; }
    Tovlabel* bookNameLabel() const { return m_bookName; }
    // The name or prompt in full; the label may show it cut short.
    QString nameText() const { return m_nameText; }
    LearnProgressBar* progressBar() const { return m_progress; }
    QPushButton* learnButton() const { return m_learn; }
    bool isAlternating() const { return m_timerId != 0; }

signals:
    void bookNameClicked();
    void showBookSheet();
    void showStatBar(const QString& bookId);
    void showBook(const QString& bookId);
    void learnClicked();

public slots:
    void onCurrentBookChanged();
    void onBookRankCounts(const QString& bookId, const QVariant& counts);
    void doShowColorBarDialog();
    void onBookNameClicked();

protected:
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildForm();
    void retranslate();
    void showChosenBook();
    void showPrompt(const QString& staleId);
    void stopAlternation();
    void setNameText(const QString& text);
    void fitNameText();

    QPushButton* m_cover = nullptr;
    Tovlabel* m_bookName = nullptr;
    LearnProgressBar* m_progress = nullptr;
    QPushButton* m_learn = nullptr;
    VokBook m_book;
    QString m_nameText;
    int m_timerId = 0;
};
