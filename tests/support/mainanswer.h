#pragma once

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <QStringList>

#include "tovskin.h"
#include "tovskinitemmodel.h"

// ---- What a dialog draws as its main answer ----
// Header only: the tests that look at dialogs link the framework already.
namespace VokTest {

// The colour a button is filled with, beside its text.
inline QColor fillOf(QPushButton* button)
{
    const QImage image = button->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    return image.pixelColor(QPoint(8, button->height() / 2) * scale);
}

// The colour the current skin fills a main answer with.
inline QColor accentColour()
{
    const TovSkin* skin = TovSkinItemModel::instance()->currentSkin();
    return skin ? QColor(skin->property(QStringLiteral("COLOR_ACCENT"))) : QColor();
}

// The texts of the buttons the dialog shows filled as a main answer, as the
// user sees them.
inline QStringList mainAnswers(QWidget* dialog)
{
    const QColor accent = accentColour();
    QStringList texts;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisible() && fillOf(button) == accent)
            texts << button->text();
    }
    return texts;
}

} // namespace VokTest
