#pragma once

#include <QTreeView>

// The tree of a book list. On a collection's page the list sits in the
// page's scroll area with its own scroll bars off: there it asks for the
// height of all its rows.
class VokBookTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit VokBookTreeView(bool fitRows, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;
    bool fitsRows() const { return m_fitRows; }

protected:
    // Hands every move to the delegate, which repaints the rows whose
    // button the pointer enters or leaves.
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_fitRows = false;
};
