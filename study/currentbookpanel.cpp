/*
 * Shows the name of the user's current book, shortened to the label's width, beside a button.
 * Construction, every change of book and every resize of the label end in fitName(), which derives
 * the visible text from the full name in m_fullName. The label's mouse and resize events arrive
 * through an event filter on the panel. Callers use create(), so that an installed factory can
 * supply another panel.
 */
#include "currentbookpanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "apppref.h"
#include "vokbooks.h"

namespace {
// A local static is built on first use, so setFactory() can be called during static initialisation
// in another source file without meeting an unbuilt object.
CurrentBookPanel::Factory& factory()
{
    static CurrentBookPanel::Factory maker;
    return maker;
}
} // namespace

void CurrentBookPanel::setFactory(Factory maker)
{
    factory() = std::move(maker);
}

CurrentBookPanel* CurrentBookPanel::create(QWidget* parent)
{
    if (factory())
        return factory()(parent);
    return new CurrentBookPanel(parent);
}

CurrentBookPanel::CurrentBookPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("currentBookWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("bookName"));
    m_name->setCursor(Qt::PointingHandCursor);
    // A long name is cut short to the room there is; the button keeps its size.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->setMinimumWidth(40);
    m_name->installEventFilter(this);
    m_learn = new QPushButton(tr("Learn"), this);
    m_learn->setObjectName(QStringLiteral("learnButton"));
    m_learn->setFocusPolicy(Qt::NoFocus);
    m_learn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(m_name, 1);
    layout->addWidget(m_learn, 0, Qt::AlignVCenter);
    connect(m_learn, &QPushButton::clicked, this, &CurrentBookPanel::learnClicked);
    // While this constructor runs, the virtual call reaches this class's version, not an override.
    // A derived panel has to fill its own parts itself.
    onCurrentBookChanged();
}

void CurrentBookPanel::setLearnButton(const QString& text, const QString& toolTip)
{
    m_learn->setText(text);
    m_learn->setToolTip(toolTip);
}

void CurrentBookPanel::onCurrentBookChanged()
{
    const QString id = AppPref::instance()->currentBookId();
    // An empty id and an id that yields a book without an _id both end in the prompt to choose a
    // book.
    const VokBook book = id.isEmpty() ? VokBook() : VokBooks::instance()->bookById(id);
    m_fullName = book._id.isEmpty() ? tr("Click here to choose a book") : book.displayName();
    fitName();
}

void CurrentBookPanel::fitName()
{
    // A style sheet may change the font when the label is polished. Measuring before that would
    // cut the name for the wrong font.
    m_name->ensurePolished();
    const QString shown = m_name->fontMetrics().elidedText(m_fullName, Qt::ElideRight, m_name->width());
    m_name->setText(shown);
    // The tooltip gives the whole name only when the label had to cut it.
    m_name->setToolTip(shown == m_fullName ? tr("Click here to choose a book") : m_fullName);
}


void CurrentBookPanel::onBookNameClicked()
{
    emit showBookSheet();
}

bool CurrentBookPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name && event->type() == QEvent::MouseButtonRelease)
        onBookNameClicked();
    else if (watched == m_name && event->type() == QEvent::Resize)
        fitName();
    // The event is passed on rather than swallowed, so the label still handles its own release and
    // resize.
    return QFrame::eventFilter(watched, event);
}
