#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class VokChangeKbaseMenu;
class VokStatWidget;

// The kbase statistics block of the home page: a kbase menu button and a
// clickable "learned count" label on one line, and under them a plain rank
// chart of the chosen kbase. A click on the label or a row opens the item
// list through rankClicked().
class VokStatView : public QFrame
{
    Q_OBJECT
public:
    explicit VokStatView(QWidget* parent = nullptr);

    // Shows the kbase of the user's current book and asks for its counts.
    void refresh();
    void setKbase(int kbiid);
    int kbaseId() const { return m_kbiid; }
    int count(int rank) const;

    QLabel* learnedCountLabel() const { return m_learnedCount; }
    VokStatWidget* chart() const { return m_chart; }
    VokChangeKbaseMenu* kbaseButton() const { return m_kbaseButton; }

signals:
    void rankClicked(const QString& bookId, int kbiid, int rank, int count);

public slots:
    void onLearnedCount(int count);
    void onKbaseChanged(int kbiid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLearnedCount(const QString& number);

    QLabel* m_learnedCount = nullptr;
    VokStatWidget* m_chart = nullptr;
    VokChangeKbaseMenu* m_kbaseButton = nullptr;
    int m_kbiid = 0;
};
