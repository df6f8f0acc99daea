#pragma once

#include <QObject>

class QWidget;

// Reports the first time a widget paints: the start-up benchmark takes the
// home page's first paint as the moment the program is usable.
class VokFirstPaint : public QObject
{
    Q_OBJECT
public:
    // The environment variable that asks the program to print its mark and
    // end after the home page's first paint.
    static constexpr const char* MarkVariable = "VOK_FIRST_PAINT_MARK";
    // The line printed on standard output.
    static constexpr const char* MarkLine = "first-paint";

    explicit VokFirstPaint(QWidget* watched);

signals:
    void painted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_watched = nullptr;
};
