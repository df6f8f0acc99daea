#pragma once

#include <QLabel>

// Shows the name of the trend page's kbase at the top of the page. It has the
// kbase menu button's interface (setKbase, kbaseId, kbaseChanged) and stands
// in for it until the menu button can be placed here; it never offers another
// kbase itself.
class TrendKbaseLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TrendKbaseLabel(QWidget* parent = nullptr);

    void setKbase(int kbiid);
    int kbaseId() const { return m_kbiid; }

signals:
    void kbaseChanged(int kbiid);

private:
    int m_kbiid = 0;
};
