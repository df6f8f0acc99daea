#pragma once

#include "voksheet.h"

class QTextEdit;

// The user agreement of the htmls folder, read-only.
class VokLicenseSheet : public VokSheet
{
    Q_OBJECT
public:
    explicit VokLicenseSheet(QWidget* parent = nullptr);

    QTextEdit* view() const { return m_view; }
    // The agreement as the page shows it: outside the Japanese edition the
    // file is plain text, whose line breaks become HTML breaks.
    static QString agreementHtml(const QString& fileText, bool japaneseEdition);

private:
    QTextEdit* m_view = nullptr;
};
