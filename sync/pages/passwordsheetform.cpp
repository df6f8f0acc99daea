/*
 * Builds the shared pieces of a password page from plain Qt widgets and returns each one, leaving
 * the caller to keep the pointers and connect the signals. addCentreFrame comes first, because the
 * tip and button helpers parent their widgets to the widget that owns the layout it returns.
 * showMessage stands apart from the form: it ties a message box to the page and, if asked, to one
 * field.
 */
#include "passwordsheetform.h"

#include <QWidget>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tovmessagebox.h"
#include "voksheet.h"

namespace PasswordSheetForm {

QVBoxLayout* addCentreFrame(VokSheet* sheet, bool centred)
{
    auto* frame = new QFrame(sheet);
    frame->setObjectName(QStringLiteral("bookListFrame"));
    frame->setFrameStyle(QFrame::NoFrame);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    sheet->addCenterWidget(frame);
    if (!centred)
        return frameLayout;
    // The wrap sits inside the outer frame with stretch 1, so it gets the spare height, while
    // AlignHCenter stops it from being stretched to the full width.
    auto* wrap = new QFrame(frame);
    wrap->setObjectName(QStringLiteral("frameWrap"));
    frameLayout->addWidget(wrap, 1, Qt::AlignHCenter);
    return new QVBoxLayout(wrap);
}

QLabel* addTip(QVBoxLayout* layout, const char* name, const QString& text, bool wordWrap)
{
    auto* tip = new QLabel(text, layout->parentWidget());
    tip->setObjectName(QLatin1String(name));
    tip->setWordWrap(wordWrap);
    layout->addWidget(tip);
    return tip;
}

// The grid must already sit in a widget's layout: until then its parentWidget() is null and both
// widgets would start without a parent.
QLineEdit* addGridRow(QGridLayout* grid, int row, const char* labelName, const QString& text,
                      const char* editName)
{
    auto* label = new QLabel(text, grid->parentWidget());
    label->setObjectName(QLatin1String(labelName));
    auto* edit = new QLineEdit(grid->parentWidget());
    edit->setObjectName(QLatin1String(editName));
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QPushButton* addSubmitButton(QVBoxLayout* layout, const QString& text)
{
    auto* button = new QPushButton(text, layout->parentWidget());
    button->setObjectName(QStringLiteral("submitButton"));
    // Clicking the button leaves the keyboard in the field being edited, and Tab passes over it.
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button, 0, Qt::AlignCenter);
    return button;
}

TovMessageBox* showMessage(VokSheet* sheet, const QString& text, QWidget* focus)
{
    TovMessageBox* box = TovMessageBox::information(text, QString());
    QObject::connect(box, &TovMessageBox::clicked, sheet, &VokSheet::onMsgClicked);
    if (focus) {
        focus->setFocus();
        // Queued, so the field takes the focus only after the handlers called directly by the
        // click have returned. With the field as receiver, the connection ends if the field is
        // destroyed first.
        QObject::connect(box, &TovMessageBox::clicked, focus, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    }
    return box;
}

} // namespace PasswordSheetForm
