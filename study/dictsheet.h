#pragma once

#include "voksheet.h"

class DictView;
class QPushButton;

// The dictionary page: the search box, results and card of DictView under a
// top bar whose back button ("History") returns from a result list to the
// history and whose "Close" button leaves the page. Leaving it after a rank
// was changed on a card tells the main window through dictFinished(), so
// that the learning figures are read again.
class DictSheet : public VokSheet
{
    Q_OBJECT
public:
    explicit DictSheet(QWidget* parent = nullptr);

    DictView* view() const { return m_view; }
    // Called before the page is opened: an empty box, the history listed.
    void resetView();
    // Leaving the page.
    void closeSheet() override;

signals:
    void dictFinished();

public slots:
    void slotBackButtonClicked() override;
    void onShowHistory(bool shown);

private:
    DictView* m_view = nullptr;
    QPushButton* m_closeButton = nullptr;
};
