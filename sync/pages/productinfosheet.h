#pragma once

#include "voksheet.h"

class QLabel;

// The product information of the htmls folder, shown as rich text in a
// label (links open in the system browser).
class ProductInfoSheet : public VokSheet
{
    Q_OBJECT
public:
    explicit ProductInfoSheet(QWidget* parent = nullptr);

    // Reads the page once, or every time while "disable_css_cache" is set.
    void loadPage();
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label = nullptr;
    QString m_text;
};
