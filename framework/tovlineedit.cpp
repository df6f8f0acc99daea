#include "tovlineedit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TovLineEdit::TovLineEdit(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("tovLineEdit"));
    setFrameStyle(0);
    m_lineEdit = new QLineEdit(this);
    m_clearButton = new QToolButton(this);
    m_clearButton->setObjectName(QStringLiteral("lineEditClearBtn"));
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setCursor(Qt::PointingHandCursor);
    m_clearButton->hide();
    connect(m_lineEdit, &QLineEdit::textChanged, this, &TovLineEdit::onEditChanged);
    connect(m_clearButton, &QToolButton::clicked, this, &TovLineEdit::onClear);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_clearButton);
}

void TovLineEdit::onClear()
{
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
