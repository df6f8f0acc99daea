/*
 * Measures the registered labels and password fields and sets their minimum widths. Both add calls
 * and the events that can change a widget's font or style lead to the same fit() over both lists,
 * so widgets may be added in whatever order. The lists keep plain pointers and drop none, so the
 * widgets have to live as long as fits can still run.
 */
#include "tovformfitter.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace {

// The width a line edit's sizeHint gives its text: 17 'x' wide.
constexpr int HintCharacters = 17;
// Room for the cursor after the last character.
constexpr int CursorRoom = 2;

bool changesSize(QEvent::Type type)
{
    return type == QEvent::Polish || type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::Show;
}

} // namespace

TovFormFitter::TovFormFitter(QObject* parent)
    : QObject(parent)
{ }

void TovFormFitter::addLabel(QLabel* label)
{
    m_labels << label;
    label->installEventFilter(this);
    fit();
}

void TovFormFitter::addPasswordField(QLineEdit* edit, int length)
{
    edit->setProperty("tovPasswordLength", length);
    m_passwords << edit;
    edit->installEventFilter(this);
    fit();
}

bool TovFormFitter::eventFilter(QObject* watched, QEvent* event)
{
    if (changesSize(event->type()))
        fit();
    return QObject::eventFilter(watched, event);
}

void TovFormFitter::fit()
{
    int widest = 0;
    for (QLabel* label : qAsConst(m_labels))
        widest = std::max(widest, label->sizeHint().width());
    for (QLabel* label : qAsConst(m_labels)) {
        if (label->minimumWidth() != widest)
            label->setMinimumWidth(widest);
    }
    for (QLineEdit* edit : qAsConst(m_passwords)) {
        const QFontMetrics metrics = edit->fontMetrics();
        const QChar dot(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
        // The frame and margins around the text, as the field's own size hint has them.
        const int around = edit->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * HintCharacters;
        const int length = edit->property("tovPasswordLength").toInt();
        // With an x 7 pixels wide and a size hint of 135, around is 135 - 17 * 7 = 16; a length of
        // 20 with dots of 6 pixels then gives 16 + 120 + 2 = 138.
        const int width = around + metrics.horizontalAdvance(QString(length, dot)) + CursorRoom;
        if (edit->minimumWidth() != width)
            edit->setMinimumWidth(width);
    }
}
