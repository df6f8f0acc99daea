#pragma once

#include "voksheet.h"

class WebViewContainer;

// The study help of the htmls folder, shown in a web view. Texts its page
// sends are not listened to.
class VokHelpSheet : public VokSheet
{
    Q_OBJECT
public:
    explicit VokHelpSheet(QWidget* parent = nullptr);

    // Shows the help file; when it cannot be read the page stays as it was.
    void loadHelp();
    WebViewContainer* container() const { return m_container; }

private:
    WebViewContainer* m_container = nullptr;
};
