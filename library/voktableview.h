#pragma once

#include <QTableView>

class KrecordSheetDelegate;

// The krecord list's table: no frame, no headers, no selection, alternating
// rows, and the row under the pointer kept in its delegate, so that the
// whole row shows the hover colour while the pointer moves or the list
// scrolls under it.
class VokTableView : public QTableView
{
    Q_OBJECT
public:
    explicit VokTableView(QWidget* parent = nullptr);

    KrecordSheetDelegate* krecordDelegate() const { return m_delegate; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHoverRow(int row);
    void updateRow(int row);

    KrecordSheetDelegate* m_delegate = nullptr;
};
