#pragma once

#include <QProgressBar>
#include <QString>

class QLabel;

// A difficulty value shown as a temperature between 30.0 and 50.0 'C, with
// the value's label riding on the bar.
class VokThermometer : public QProgressBar
{
    Q_OBJECT
    Q_PROPERTY(QString chunkMargin READ chunkMargin WRITE setChunkMargin)
public:
    static constexpr int Minimum = 300;
    static constexpr int Maximum = 500;

    explicit VokThermometer(QWidget* parent = nullptr);

    void setHardValue(double value);
    QLabel* valueLabel() const { return m_label; }

    QString chunkMargin() const;
    void setChunkMargin(const QString& margins);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label = nullptr;
    int m1 = 0;
    int m2 = 0;
    int m3 = 0;
    int m4 = 0;
};
