#pragma once

#include <QMenu>

// A menu that draws the items whose text is "$$FontMenu$$" in the font family
// their data names, so each family is shown in its own face.
class TovMenuEx : public QMenu
{
    Q_OBJECT
public:
    explicit TovMenuEx(const QString& title, QWidget* parent = nullptr);

    static QString fontMenuMarker() { return QStringLiteral("$$FontMenu$$"); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
