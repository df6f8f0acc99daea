#include "detailkrecordsheet.h"

#include <climits>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "audioquestion.h"
#include "cardskin.h"
#include "questionbase.h"
#include "questioncreator.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokbooks.h"
#include "vokplaycontroller.h"
#include "vokkrecordmodel.h"
#include "vokkrecords.h"
#include "vokmediahelpers.h"
#include "vokmem.h"
#include "vokwidgetutils.h"

namespace {

// The cards' display mode of a detail page.
constexpr int DetailMode = 2;
// Pages through every item of a list.
constexpr int AllItemsMode = 3;

struct PagingButton
{
    const char* objectName;
    const char* text;
    const char* hotKeyText;
    QKeySequence key;
    // The skin picture: the step glyphs drawn in the skin's icon colour.
    const char* icon;
};

QHBoxLayout* flatRow(QWidget* frame)
{
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

DetailKrecordSheet::DetailKrecordSheet(QWidget* parent, VokKrecordSource* source)
    : VokSheet(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("detailKrecordSheet"));
    // The program's pages share the one play controller.
    if (!m_source)
        m_source = VokPlayController::instance();
    // The rest of a long list comes while the page shows its first items.
    if (auto* controller = dynamic_cast<VokPlayController*>(m_source))
        connect(controller, &VokPlayController::idsChanged, this, &DetailKrecordSheet::onIdsChanged);
    auto* page = Vok::namedFrame(this, "detailPage");
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    m_detailFrame = Vok::namedFrame(page, "detailFrame");
    m_detailLayout = new QVBoxLayout(m_detailFrame);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_detailLayout->setSpacing(0);
    m_progressLabel = new QLabel(m_detailFrame);
    m_progressLabel->setObjectName(QStringLiteral("progressPanel"));
    m_progressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_progressLabel->setTextFormat(Qt::RichText);
    // The card follows these two at CardPosition.
    m_detailLayout->addWidget(m_progressLabel);
    m_detailLayout->addSpacing(4);
    pageLayout->addWidget(m_detailFrame, 1);

    QFrame* bar = Vok::namedFrame(page, "booklistButtons");
    buildButtons(bar);
    pageLayout->addWidget(bar);

    addCenterWidget(page);
    setToolbarVisible(false);
}

DetailKrecordSheet::~DetailKrecordSheet()
{
}

void DetailKrecordSheet::buildButtons(QWidget* bar)
{
    const PagingButton pagingButtons[] = {
        {"item_first", QT_TR_NOOP("first record"), QT_TR_NOOP("hotKey: Ctrl + Home"), QKeySequence("Ctrl+Home"),
         "player_first.png"},
        {"item_prev", QT_TR_NOOP("previous record"), QT_TR_NOOP("hotKey: Key_Left"), QKeySequence("Left"),
         "player_prev.png"},
        {"item_play", QT_TR_NOOP("Play"), QT_TR_NOOP("hotKey: space"), QKeySequence(Qt::Key_Space), "item_play.png"},
        {"item_next", QT_TR_NOOP("next record"), QT_TR_NOOP("hotKey: Key_Right"), QKeySequence("Right"),
         "player_next.png"},
        {"item_last", QT_TR_NOOP("last record"), QT_TR_NOOP("hotKey: Ctrl + End"), QKeySequence("Ctrl+End"),
         "player_last.png"},
    };
    QHBoxLayout* barLayout = flatRow(bar);
    QFrame* first = Vok::namedFrame(bar, "firstBtnFrame");
    QFrame* middle = Vok::namedFrame(bar, "midBtnFrame");
    QFrame* last = Vok::namedFrame(bar, "lastBtnFrame");
    QHBoxLayout* firstLayout = flatRow(first);
    QHBoxLayout* middleLayout = flatRow(middle);
    QHBoxLayout* lastLayout = flatRow(last);
    m_buttons = new QButtonGroup(this);
    for (int id = First; id <= Last; ++id) {
        const PagingButton& paging = pagingButtons[id];
        auto* button = new QToolButton;
        button->setObjectName(QLatin1String(paging.objectName));
        button->setProperty("skinIcon", QLatin1String(paging.icon));
        button->setToolTip(tr(paging.text) + QStringLiteral(";  ") + tr(paging.hotKeyText));
        button->setShortcut(paging.key);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        QHBoxLayout* layout = id == First ? firstLayout : id == Last ? lastLayout : middleLayout;
        layout->addWidget(button, 0, Qt::AlignCenter);
        m_buttons->addButton(button, id);
    }
    barLayout->addWidget(first);
    barLayout->addWidget(middle, 1);
    barLayout->addWidget(last);
    connect(m_buttons, &QButtonGroup::idClicked, this, &DetailKrecordSheet::onCurrentChanged);
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::skinChanged, this, &DetailKrecordSheet::updateIcons);
    updateIcons();
}

void DetailKrecordSheet::updateIcons()
{
    const QList<QAbstractButton*> buttons = m_buttons->buttons();
    for (QAbstractButton* button : buttons)
        button->setIcon(CardSkin::withFaintDisabled(CardSkin::icon(button->property("skinIcon").toString())));
}

QToolButton* DetailKrecordSheet::button(int id) const
{
    return qobject_cast<QToolButton*>(m_buttons->button(id));
}

// ---- Opening ----

void DetailKrecordSheet::follow(VokKrecordModel* model)
{
    if (m_model)
        disconnect(m_model, &VokKrecordModel::krecordChanged, this, &DetailKrecordSheet::onKrecordChanged);
    m_model = model;
    if (m_model)
        connect(m_model, &VokKrecordModel::krecordChanged, this, &DetailKrecordSheet::onKrecordChanged);
}

void DetailKrecordSheet::showForModel(const QString& bookId, int kbiid, int rank, const QModelIndex& index)
{
    auto* model = qobject_cast<VokKrecordModel*>(const_cast<QAbstractItemModel*>(index.model()));
    follow(model);
    if (model) {
        // The ids the list holds open the page at once; the play controller
        // reads the rest of a long list behind them in the background, in
        // the list's order, so no position changes while the page shows.
        if (model->allIdsRead())
            m_source->setItems(model->idList());
        else
            m_source->setItems(model->idsRead(), model->idCursor());
        if (model->idsRead().isEmpty())
            m_source->setTotal(model->totalCount());
        m_source->setKrecords(model->rows());
    }
    m_source->setSource(AllItemsMode, bookId, kbiid, rank);
    m_source->changePending(1);
    m_currentIndex = -1;
    showItem(index.row());
}

void DetailKrecordSheet::showForBook(const QString& bookId, int krecordId)
{
    follow(nullptr);
    const VokBook book = VokBooks::instance()->bookById(bookId);
    // The page holds no ids of the book: its source reads them in the
    // background in book order, and the page opens on the item as soon as
    // its place among them is counted, without waiting for the ids up to it
    // (its first item when the book lacks it).
    m_source->setItems(QVector<int>(), false);
    m_source->setSource(AllItemsMode, bookId, book.kbiid, VokMem::EveryItem);
    m_source->changePending(1);
    m_currentIndex = -1;
    showItem(qMax(0, m_source->placeKey(krecordId)));
}

// ---- Showing an item ----

void DetailKrecordSheet::showItem(int index)
{
    if (index < 0 || index == m_currentIndex)
        return;
    // Past the ids read so far, the list may go on.
    m_source->waitForPosition(index);
    VokKrecord record = m_source->krecordAt(index, false);
    // Items that are not here leave the list as they are reached: the end
    // may have come closer.
    const int total = m_source->count();
    if (total == 0) {
        closeSheet();
        return;
    }
    if (index >= total) {
        index = total - 1;
        // A list that had no more than it held: the item stays on show.
        if (index == m_currentIndex) {
            updateButtons();
            return;
        }
        record = m_source->krecordAt(index, false);
    }
    m_currentIndex = index;
    m_shown = record;
    if (record.id != 0 && record.bkid != m_shownBookId) {
        m_shownBookId = record.bkid;
        setTitle(VokBooks::instance()->bookById(record.bkid).displayName());
    }
    showCard(record);
    updateProgress();
}

QuestionBase* DetailKrecordSheet::cardFor(const VokKrecord& record)
{
    QuestionCreator* creator = QuestionCreator::instance();
    // Keyed by the card the creator makes, so a card is only ever refilled
    // with an item it can show.
    const int type = creator->questionType(record, DetailMode);
    if (QuestionBase* cached = m_cards.value(type)) {
        creator->restoreExamQuestion(cached, record, QVariant());
        return cached;
    }
    AppPref* pref = AppPref::instance();
    pref->setValue(QStringLiteral("detail_krecord_sheet"), true);
    QuestionBase* card = creator->createQuestion(record, m_detailFrame, QVariant(), DetailMode);
    pref->setValue(QStringLiteral("detail_krecord_sheet"), false);
    if (!card)
        return nullptr;
    connect(card, &QuestionBase::rankChanged, this, &DetailKrecordSheet::rankChanged);
    connect(card, &QuestionBase::commentsRequested, this, &DetailKrecordSheet::commentsRequested);
    m_cards.insert(type, card);
    return card;
}

void DetailKrecordSheet::showCard(const VokKrecord& record)
{
    Vok::stopAllSound();
    QuestionBase* card = cardFor(record);
    if (card) {
        card->setObjectName(QStringLiteral("matchedPanel"));
        // The page's keys page through the list; the card's own keys would
        // take Space and the arrows from it.
        card->setHotKeyEnabled(false);
        card->setShortcutsEnabled(false);
        if (card != m_currentCard)
            placeCard(card);
    }
    updateButtons();
}

void DetailKrecordSheet::placeCard(QWidget* card)
{
    QWidget* old = m_currentCard;
    if (old && m_detailLayout->count() > CardPosition)
        m_detailLayout->removeWidget(old);
    m_detailLayout->insertWidget(CardPosition, card, 1);
    if (old)
        old->hide();
    m_currentCard = card;
    card->show();
}

void DetailKrecordSheet::updateButtons()
{
    const int total = m_source->count();
    const bool active = m_currentIndex != -1 && total != 0 && m_progress;
    // While the rest of the list is read, the end is further on.
    const bool more = !m_source->idsComplete();
    button(First)->setEnabled(active && m_currentIndex != 0);
    button(Previous)->setEnabled(active && m_currentIndex > 0);
    button(Play)->setEnabled(active);
    button(Next)->setEnabled(active && (more || m_currentIndex < total - 1));
    button(Last)->setEnabled(active && (more || m_currentIndex != total - 1));
}

void DetailKrecordSheet::onIdsChanged()
{
    if (m_currentIndex < 0)
        return;
    updateProgress();
    updateButtons();
}

void DetailKrecordSheet::updateProgress()
{
    if (!m_progress || m_currentIndex < 0) {
        m_progressLabel->clear();
        return;
    }
    m_progressLabel->setText(QStringLiteral("<span style=\"color:%1;\">%2</span><span> / %3</span>")
                                 .arg(m_textColor.toHtmlEscaped())
                                 .arg(m_currentIndex + 1)
                                 .arg(m_source->count()));
}

void DetailKrecordSheet::setTextColor(const QString& color)
{
    m_textColor = color;
    updateProgress();
}

// ---- Paging ----

void DetailKrecordSheet::onCurrentChanged(int id)
{
    switch (id) {
    case First:
        showItem(0);
        break;
    case Previous:
        showItem(m_currentIndex - 1);
        break;
    case Play:
        if (auto* audio = qobject_cast<AudioQuestion*>(m_currentCard.data()))
            audio->togglePlay();
        emit play(m_currentIndex);
        break;
    case Next:
        showItem(m_currentIndex + 1);
        break;
    case Last:
        m_source->waitForIds(INT_MAX);
        showItem(m_source->count() - 1);
        break;
    default:
        break;
    }
}

void DetailKrecordSheet::onKrecordChanged(const QString&)
{
    // The list was read again (a sync) or lost items: the item on show
    // stays while the list still holds it.
    if (m_currentIndex >= 0 && m_model && m_model->holds(m_shown))
        return;
    if (m_currentIndex >= 0)
        m_source->removeAt(m_currentIndex);
    const int total = m_source->count();
    if (total == 0) {
        closeSheet();
        return;
    }
    const int index = qMin(qMax(m_currentIndex, 0), total - 1);
    m_currentIndex = -1;
    showItem(index);
}

// ---- The page ----

void DetailKrecordSheet::showEvent(QShowEvent* event)
{
    updateButtons();
    VokSheet::showEvent(event);
}

void DetailKrecordSheet::closeSheet()
{
    m_currentIndex = -1;
    follow(nullptr);
    m_source->changePending(-1);
    Vok::stopAllSound();
    userHide();
}
