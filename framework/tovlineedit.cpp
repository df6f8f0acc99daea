/*
 * Joins a line edit and its clear button in one frame. Each text change arrives in
 * onEditChanged(), which shows the button or, for empty text, goes through onClear(); focus
 * changes of the edit arrive in eventFilter(), which passes them on to the frame's look.
 */
#include "tovlineedit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "vokwidgetutils.h"

TovLineEdit::TovLineEdit(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("tovLineEdit"));
    setFrameStyle(0);
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->installEventFilter(this);
    setProperty("focused", false);
    m_clearButton = new QToolButton(this);
    m_clearButton->setObjectName(QStringLiteral("lineEditClearBtn"));
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setCursor(Qt::PointingHandCursor);
    // The button keeps its place while hidden, so that a form sized to its
    // fields does not widen, and move, under the user's first key press.
    QSizePolicy policy = m_clearButton->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_clearButton->setSizePolicy(policy);
    m_clearButton->hide();
    connect(m_lineEdit, &QLineEdit::textChanged, this, &TovLineEdit::onEditChanged);
    connect(m_clearButton, &QToolButton::clicked, this, &TovLineEdit::onClear);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_clearButton);
}

bool TovLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lineEdit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        setProperty("focused", event->type() == QEvent::FocusIn);
        // A style sheet rule on a property is not looked at again when the property changes, so
        // the frame is repolished after the new value is set.
        Vok::repolish(this);
    }
    return QFrame::eventFilter(watched, event);
}

void TovLineEdit::onClear()
{
    // Clearing text emits textChanged and comes back here through onEditChanged(); the edit is
    // empty by then, clear() emits nothing more, and the round ends.
    m_lineEdit->clear();
    m_lineEdit->setFocus();
    m_clearButton->hide();
}

void TovLineEdit::onEditChanged(const QString& text)
{
    if (text.isEmpty())
        onClear();
    else
        m_clearButton->show();
}
