#include "currentbookwidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "apppref.h"
#include "learnprogressbar.h"
#include "tovlabel.h"
#include "vokbooks.h"
#include "vokdatasynccontroller.h"
#include "vokremindercontroller.h"
#include "voktextutils.h"

namespace {
const char* const ShowBookProperty = "show_book";
} // namespace

CurrentBookWidget::CurrentBookWidget(QWidget* parent)
    : QFrame(parent)
{
    buildForm();
    connect(m_cover, &QPushButton::clicked, this, &CurrentBookWidget::doShowColorBarDialog);
    if (!AppPref::instance()->isSimplifiedApp()) {
        connect(m_bookName, &Tovlabel::labelClicked, this, &CurrentBookWidget::onBookNameClicked);
        connect(m_progress, &LearnProgressBar::clicked, this, &CurrentBookWidget::doShowColorBarDialog);
    } else {
        m_bookName->setCursor(Qt::ArrowCursor);
        m_progress->setCursor(Qt::ArrowCursor);
    }
    connect(m_learn, &QPushButton::clicked, this, &CurrentBookWidget::learnClicked);
    // The skin styles the bar by this name.
    m_progress->setObjectName(QStringLiteral("currentBookProgress"));
    // Learning data that a sync brought in moves the bar.
    connect(VokDataSyncController::instance(), &VokDataSyncController::syncEnded, this,
            &CurrentBookWidget::onCurrentBookChanged);
    // Listening before the counts are asked for: the reminder thread may
    // answer at once, and an answer sent before this connection is lost.
    connect(VokReminderController::instance(), &VokReminderController::bookRankCounts, this,
            &CurrentBookWidget::onBookRankCounts);
    onCurrentBookChanged();
}

void CurrentBookWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("currentBookWidget"));
    resize(258, 51);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);

    m_cover = new QPushButton(this);
    m_cover->setObjectName(QStringLiteral("currentBookImg"));
    m_cover->setMinimumSize(50, 0);
    m_cover->setMaximumSize(900, 30);
    m_cover->setCursor(Qt::PointingHandCursor);
    m_cover->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_cover);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(0);
    m_bookName = new Tovlabel(this);
    m_bookName->setObjectName(QStringLiteral("bookName"));
    m_bookName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_bookName->setCursor(Qt::PointingHandCursor);
    m_bookName->setContextMenuPolicy(Qt::NoContextMenu);
    // A long name is cut short with an ellipsis rather than widening the
    // window or pushing the bar off the panel.
    m_bookName->setMinimumWidth(MinimumNameWidth);
    m_bookName->installEventFilter(this);
    middle->addWidget(m_bookName);
    m_progress = new LearnProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    // The bar paints into rows 2 to 7.
    m_progress->setMinimumHeight(10);
    middle->addWidget(m_progress);
    row->addLayout(middle);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_learn = new QPushButton(this);
    m_learn->setObjectName(QStringLiteral("learnButton"));
    m_learn->setFocusPolicy(Qt::NoFocus);
    m_learn->setFlat(false);
    right->addWidget(m_learn);
    row->addLayout(right);
    retranslate();
}

void CurrentBookWidget::retranslate()
{
    m_learn->setText(QCoreApplication::translate("currentBookWidget", "Learn"));
    m_cover->setToolTip(tr("open book krecord list"));
    m_bookName->setToolTip(tr("Click here to choose a book"));
}

void CurrentBookWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void CurrentBookWidget::showLearnButton()
{
    m_learn->show();
}

void CurrentBookWidget::setLearnButton(const QString& text, const QString& toolTip)
{
    m_learn->setText(text);
    m_learn->setToolTip(toolTip);
}

void CurrentBookWidget::onCurrentBookChanged()
{
    AppPref* pref = AppPref::instance();
    const QString id = pref->currentBookId();
    m_book = VokBooks::instance()->bookById(id);
    if (!id.isEmpty() && !m_book._id.isEmpty())
        showChosenBook();
    else
        showPrompt(id);
}

void CurrentBookWidget::showChosenBook()
{
    AppPref* pref = AppPref::instance();
    setNameText(m_book.displayName());
    if (!pref->isSimplifiedApp())
        m_progress->setCursor(Qt::PointingHandCursor);
    VokReminderController* reminder = VokReminderController::instance();
    reminder->queueBookId(m_book._id);
    reminder->addTask(VokReminderController::BookRankCountsBit);
    if (pref->isCurrentBookUnset()) {
        // The edition's default book, not one the user chose.
        m_bookName->setProperty(ShowBookProperty, true);
        if (m_timerId == 0)
            m_timerId = startTimer(AlternationMs);
    } else {
        stopAlternation();
    }
    // Until the counts arrive.
    m_progress->setValues(0, 0);
}

void CurrentBookWidget::showPrompt(const QString& staleId)
{
    setNameText(tr("Click here to choose a book"));
    m_progress->setCursor(Qt::ArrowCursor);
    // A book that is gone is forgotten quietly. A book not found is not a
    // book gone: before anyone signs in (the home page is built first), and
    // while a sync puts a new catalogue in place, no book can be read, and
    // the user's choice stays.
    if (!staleId.isEmpty() && VokBooks::instance()->isBookGone(staleId)) {
        AppPref* pref = AppPref::instance();
        const bool blocked = pref->blockSignals(true);
        pref->setCurrentBookId(QString());
        pref->blockSignals(blocked);
    }
    m_progress->setValues(0, 0);
}

void CurrentBookWidget::setNameText(const QString& text)
{
    m_nameText = text;
    fitNameText();
}

void CurrentBookWidget::fitNameText()
{
    // A hidden label has no width of its own yet; it is fitted when shown.
    const int width = m_bookName->contentsRect().width();
    if (!m_bookName->isVisible() || width <= 0) {
        m_bookName->setText(m_nameText);
        return;
    }
    m_bookName->setText(vokutils::elidedText(m_nameText, m_bookName->font(), width));
}

bool CurrentBookWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bookName && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fitNameText();
    return QFrame::eventFilter(watched, event);
}

void CurrentBookWidget::stopAlternation()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void CurrentBookWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QFrame::timerEvent(event);
        return;
    }
    const bool showsBook = m_bookName->property(ShowBookProperty).toBool();
    setNameText(showsBook ? tr("Click here to choose a book") : m_book.displayName());
    m_bookName->setProperty(ShowBookProperty, !showsBook);
}

void CurrentBookWidget::onBookRankCounts(const QString& bookId, const QVariant& value)
{
    if (m_book._id.isEmpty() || bookId != m_book._id)
        return;
    const VokRankCountMap counts = value.value<VokRankCountMap>();
    // The stored number of distinct items; without one, the book's items as
    // the reminder thread counted them (nothing is counted here, on the GUI
    // thread).
    const int total = m_book.distinctItemCount > 0 ? m_book.distinctItemCount : counts.value(-100).first;
    int learned = 0;
    int done = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const int key = it.key();
        if (key > 0 || key == -1)
            learned += it.value().first;
        if (key >= 4 || key == -1)
            done += it.value().first;
    }
    if (total <= 0) {
        m_progress->setValues(0, 0);
        return;
    }
    m_progress->setValues(qMin(learned, total) * 100 / total, qMin(done, total) * 100 / total);
}

void CurrentBookWidget::doShowColorBarDialog()
{
    const QString id = AppPref::instance()->currentBookId();
    if (id.isEmpty())
        return;
    if (AppPref::instance()->isSimplifiedApp())
        emit showBook(id);
    else
        emit showStatBar(id);
}

void CurrentBookWidget::onBookNameClicked()
{
    emit showBookSheet();
}
