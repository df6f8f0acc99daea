#pragma once

#include "voksheet.h"

class QLabel;

// The base of the two account pages: a line of links at the foot of the
// page to fixed pages of the product web site (about us, help centre,
// legal notice, contact), opened in the system browser.
class WebBottomBarSheet : public VokSheet
{
    Q_OBJECT
public:
    explicit WebBottomBarSheet(QWidget* parent = nullptr);

    QLabel* bottomBar() const { return m_bottomBar; }
    // The page's address on the product web site's host.
    static QUrl siteAddress(const QString& path);

public slots:
    void onAboutUs();
    void onHelpCenter();
    void onDeclare();
    void onContactUs();

private slots:
    void onLinkActivated(const QString& link);

private:
    QLabel* m_bottomBar = nullptr;
};
