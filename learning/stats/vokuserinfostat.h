#pragma once

#include <QFrame>
#include <QString>

class QGridLayout;
class QLabel;
class QToolButton;
class VokStatView;

// The home page's panel of the user's learning figures: rank and sub-step,
// hard index, today's and all study time, and beside them the kbase
// statistics. A bar above carries the product name and the About, share and
// trend buttons. Every click becomes a signal the main window connects.
class VokUserinfoStat : public QFrame
{
    Q_OBJECT
public:
    explicit VokUserinfoStat(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // A duration as number and unit pairs run together: hours; with detail 1
    // also minutes; with detail 2 also seconds.
    static QString formatStudyTime(uint seconds, int detail);

    int statKbaseId() const;
    void resetStatKbase();
    VokStatView* statView() const { return m_statView; }

signals:
    void showTrendDialog();
    void about();
    void share();
    void rankClicked(const QString& bookId, int kbiid, int rank, int count);
    void hardIndexClicked(const QString& path, const QString& title);

public slots:
    void initPanel();
    void drawStudyTime(int today, int total);
    void doShowTrendDialog();
    void doShowToplist();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildForm();
    QFrame* buildButtonBar();
    QFrame* buildFigures();
    QFrame* figureRow(const QString& name, QWidget* a, QWidget* b, QWidget* c, QWidget* button);
    QToolButton* toolButton(const QString& name, bool pointing);
    QLabel* label(const QString& name, bool pointing);
    void retranslate();
    void setupConnections();
    void showHardRank();

    QGridLayout* m_grid = nullptr;
    QFrame* m_buttonFrame = nullptr;
    QLabel* m_logo = nullptr;
    QToolButton* m_aboutButton = nullptr;
    QToolButton* m_shareButton = nullptr;
    QToolButton* m_trendButton = nullptr;
    QFrame* m_learnInfo = nullptr;
    QLabel* m_rankTip = nullptr;
    QLabel* m_rankMajor = nullptr;
    QLabel* m_rankMinor = nullptr;
    QLabel* m_hardIndexTip = nullptr;
    QLabel* m_hardIndex = nullptr;
    QToolButton* m_toplistButton = nullptr;
    QLabel* m_todayTip = nullptr;
    QLabel* m_todayValue = nullptr;
    QToolButton* m_trendButton2 = nullptr;
    QLabel* m_totalTip = nullptr;
    QLabel* m_totalValue = nullptr;
    VokStatView* m_statView = nullptr;
};
