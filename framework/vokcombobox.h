#pragma once

#include <QComboBox>

// A combo box whose popup list has no frames and no focus frame on the
// current item, so that the skin alone draws it.
class VokComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit VokComboBox(QWidget* parent = nullptr);

    void showPopup() override;

private:
    void ensureListView();

    bool m_hasListView = false;
};
