#pragma once

#include <QFrame>

class QLabel;

// The running learn time of a page as hours, minutes and seconds: the frame
// "timeContainer" with the labels "hour", "minute" and "second" between two
// separators, as the skin styles them. The learn, exam and estimate pages
// show it beside their end button.
class LearnTimeFrame : public QFrame
{
    Q_OBJECT
public:
    // The second separator's object name differs between the pages.
    explicit LearnTimeFrame(QWidget* parent = nullptr, const char* secondSeparator = "timerSep");

    QLabel* hourLabel() const { return m_hour; }
    QLabel* minuteLabel() const { return m_minute; }
    QLabel* secondLabel() const { return m_second; }

public slots:
    // Shows the seconds as "hh", "mm" and "ss".
    void setSeconds(uint seconds);

private:
    QLabel* m_hour = nullptr;
    QLabel* m_minute = nullptr;
    QLabel* m_second = nullptr;
};
