#pragma once

#include "voksheet.h"
#include "voktrendstatistics.h"

class QButtonGroup;
class QFrame;
class QGridLayout;
class QPushButton;
class VokChangeKbaseMenu;
class VokTrendChart;

// The "Learn history" page: one kbase's study time, or its new, reviewed and
// finished items, over a day, a week, a month, half a year, a year or two
// years. The page keeps the choices (the period and the measure per user);
// the chart, from the charts library, reads and draws the statistics. Without
// that library the page says so in the chart's place.
class VokTrendPatternSheet : public VokSheet
{
    Q_OBJECT
public:
    enum Measure { TimeMeasure, CountMeasure };

    explicit VokTrendPatternSheet(QWidget* parent = nullptr);

    // Shows the kbase; called each time the page is opened.
    void setKbase(int kbiid);

    int kbaseId() const { return m_kbiid; }
    int periodIndex() const { return m_periodIndex; }
    int measureIndex() const { return m_measureIndex; }
    // The chart; null when the charts library is missing.
    VokTrendChart* plot() const { return m_plot; }
    bool isLegendOn(int series) const { return m_statistics.isLegendOn(series); }

    static QString periodKey();
    static QString measureKey();

public slots:
    void onTimeBtnClicked(int id);
    void onSettingBtnClicked(int id);
    void onLegendBtnClicked(int id);
    void onKbaseChanged(int kbiid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFrame* buildForm();
    QFrame* buildMeasureFrame(QWidget* parent);
    QFrame* buildPeriodFrame(QWidget* parent);
    QFrame* buildLegendFrame(QWidget* parent);
    QPushButton* addButton(QWidget* parent, const char* name, const char* text);
    void readChoices();
    void refresh();
    void takeChoicesFromFocus();
    void arrangePeriodButtons();

    int m_kbiid = 0;
    int m_measureIndex = CountMeasure;
    int m_periodIndex = 1;
    QString m_choicesUser;
    QButtonGroup* m_periodGroup = nullptr;
    QButtonGroup* m_measureGroup = nullptr;
    QButtonGroup* m_legendGroup = nullptr;
    VokTrendStatistics m_statistics;
    VokTrendChart* m_plot = nullptr;
    VokChangeKbaseMenu* m_kbaseMenu = nullptr;
    QFrame* m_legendFrame = nullptr;
    QFrame* m_periodFrame = nullptr;
    QGridLayout* m_periodGrid = nullptr;
    int m_periodColumns = 0;
};
