/*
 * Runs the dictionary page: the text in the search box becomes a list of matching krecords, and a
 * chosen row becomes a question card. Edits restart a timer that ends in onSearch(), which fills
 * the list at once or hands a wildcard or expression to the searcher, whose answer comes back
 * through onSearchFinished(). Selecting a row goes through a second timer to showKrecord(), where
 * all ways of opening a word meet. The hint is real text in the box, so code that sets the box's
 * text blocks its signals, or a search would start. A serial number ties the searcher's answers to
 * the input they belong to.
 */
#include "dictview.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "dictdelegate.h"
#include "dictsearchthread.h"
#include "historylist.h"
#include "questionbase.h"
#include "questioncreator.h"
#include "tovlineedit.h"
#include "tovmessagebox.h"
#include "vokdict.h"
#include "vokkrecordmodel.h"
#include "vokkrecords.h"
#include "vokwidgetutils.h"
#include "vokworkerregistry.h"

namespace {

const char* const SplitterKey = "dict_splitter_state";
// A flag: showEvent() acts on it when it is true and sets it back to false.
const char* const UserChangedKey = "login_user_changed";

QFrame* makeFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

} // namespace

DictView::DictView(QWidget* parent)
    : QFrame(parent)
{
    buildForm();
    buildCardArea();

    connect(edit(), &QLineEdit::textChanged, this, &DictView::onTextChanged);
    connect(edit(), &QLineEdit::returnPressed, this, &DictView::hilightWord);
    connect(m_wordEdit->clearButton(), &QToolButton::clicked, this, &DictView::onClear);
    edit()->installEventFilter(this);
    connect(m_clearHistoryBtn, &QPushButton::clicked, this, &DictView::onClearHistory);
    // This has to follow buildForm(): setModel() gives the view a new selection model, and a
    // connection made before it would stay with the old one.
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DictView::onSelectionChanged);

    m_history = new HistoryList(this);

    // Starting a running timer begins its interval anew, so only a pause in typing searches:
    // letters at 0, 100 and 200 ms lead to one search at about 450 ms.
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(SearchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &DictView::onSearch);
    m_selectTimer = new QTimer(this);
    m_selectTimer->setSingleShot(true);
    m_selectTimer->setInterval(SelectDelayMs);
    connect(m_selectTimer, &QTimer::timeout, this, &DictView::onSelectWord);

    m_searcher = new DictSearchThread(this);
    connect(m_searcher, &DictSearchThread::searchFinished, this, &DictView::onSearchFinished);
    DictSearchThread* searcher = m_searcher;
    VokWorkerRegistry::instance()->addThread(m_searcher, [searcher] { searcher->stop(); });

    // Last, because it leads through setHistoryMode(true) to the history, the model, the note and
    // the searcher, which must all exist by then.
    resetPlaceholder(true);
}

// The splitter is a child and is deleted by the base class only after this body, so its state can
// still be read.
DictView::~DictView()
{
    AppPref::instance()->setValue(QLatin1String(SplitterKey), m_splitter->saveState());
}

void DictView::buildForm()
{
    setObjectName(QStringLiteral("dictView"));
    setWindowTitle(QStringLiteral("Form"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* head = makeFrame(this, "dictHeadFrame");
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(12, 8, 12, 8);
    QFrame* input = makeFrame(head, "dictInputFrame");
    auto* inputLayout = new QHBoxLayout(input);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    m_wordEdit = new TovLineEdit(input);
    m_wordEdit->setObjectName(QStringLiteral("wordEdit"));
    inputLayout->addWidget(m_wordEdit);
    headLayout->addWidget(input);
    layout->addWidget(head);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    QFrame* listPart = makeFrame(m_splitter, "dictListFrame");
    auto* listLayout = new QVBoxLayout(listPart);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_frameHistory = makeFrame(listPart, "frameHistory");
    auto* historyLayout = new QHBoxLayout(m_frameHistory);
    historyLayout->setContentsMargins(8, 4, 8, 4);
    historyLayout->addStretch();
    m_clearHistoryBtn = new QPushButton(QCoreApplication::translate("dictView", "Clear History"), m_frameHistory);
    m_clearHistoryBtn->setObjectName(QStringLiteral("clearHistoryBtn"));
    m_clearHistoryBtn->setFocusPolicy(Qt::NoFocus);
    m_clearHistoryBtn->setCursor(Qt::PointingHandCursor);
    historyLayout->addWidget(m_clearHistoryBtn);
    listLayout->addWidget(m_frameHistory);
    m_searchNote = new QLabel(listPart);
    m_searchNote->setObjectName(QStringLiteral("dictSearchNote"));
    m_searchNote->setWordWrap(true);
    m_searchNote->setContentsMargins(8, 4, 8, 4);
    m_searchNote->hide();
    listLayout->addWidget(m_searchNote);

    m_listView = new QListView(listPart);
    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setMouseTracking(true);
    m_listView->setFrameShape(QFrame::NoFrame);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new VokKrecordModel(this);
    m_listView->setModel(m_model);
    // The view does not own its delegate. Highlight text, history mode and line colour are static
    // in DictDelegate, so setting them here sets them for any other list drawn by it too.
    m_listView->setItemDelegate(DictDelegate::instance());
    listLayout->addWidget(m_listView, 1);

    m_desc = makeFrame(m_splitter, "desc");
    m_splitter->addWidget(listPart);
    m_splitter->addWidget(m_desc);
    // The indexes follow the addWidget() order: 0 is the list, 1 the card part.
    m_splitter->setStretchFactor(1, 2);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    const QByteArray state = AppPref::instance()->value(QLatin1String(SplitterKey)).toByteArray();
    // Without a saved state, or with one restoreState() refuses, the default applies. QSplitter
    // fits the sizes to the real width, so 180 and 320 act as a ratio of 9 to 16.
    if (state.isEmpty() || !m_splitter->restoreState(state))
        m_splitter->setSizes({180, 320});
    layout->addWidget(m_splitter, 1);

    // Keyboard focus given to the page goes to the search box.
    setFocusProxy(edit());
}

// Only the label is made here; showCard() creates the card when the first word is opened and puts
// it above the label.
void DictView::buildCardArea()
{
    auto* layout = new QVBoxLayout(m_desc);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_emptyLabel = new QLabel(tr("empty result!"), m_desc);
    m_emptyLabel->setObjectName(QStringLiteral("dictEmptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_emptyLabel->hide();
    layout->addWidget(m_emptyLabel, 1);
}

QLineEdit* DictView::edit() const
{
    return m_wordEdit->lineEdit();
}

QColor DictView::borderLineColor() const
{
    return DictDelegate::lineColor();
}

// Setting the delegate's colour repaints nothing by itself, so the visible rows are redrawn here.
void DictView::setBorderLineColor(const QColor& color)
{
    DictDelegate::setLineColor(color);
    m_listView->viewport()->update();
}

QString DictView::placeholderText()
{
    return tr("Please input word you want to search");
}

// Covers both waits: the typing delay before a search and the searcher's work after it.
bool DictView::isSearchPending() const
{
    return m_searchTimer->isActive() || m_searching;
}

// ---- The search box ----

void DictView::resetPlaceholder(bool show)
{
    QLineEdit* box = edit();
    bool changed = false;
    {
        // A textChanged from this swap would start a search for the hint itself, or for an empty
        // text.
        const QSignalBlocker blocker(box);
        if (show && box->text() != placeholderText()) {
            box->setText(placeholderText());
            changed = true;
        } else if (!show && box->text() == placeholderText()) {
            box->clear();
            changed = true;
        }
    }
    // The hint is drawn like one.
    if (box->property("empty").toBool() != show) {
        box->setProperty("empty", show);
        Vok::repolish(box);
    }
    // Only a real swap reloads the history. Clicking into a box that holds a typed word changes
    // nothing, and its matches stay listed.
    if (changed) {
        setHistoryMode(true);
        m_wordEdit->clearButton()->hide();
    }
}

// Runs before the box handles the event. So the hint is gone before the first letter goes in, and
// on Return the word is opened before the box's returnPressed makes hilightWord() select the text.
bool DictView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit())
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        resetPlaceholder(false);
        break;
    case QEvent::FocusIn:
        // Reached by the keyboard too: the hint never stays in a box the
        // user types into.
        if (edit()->text() == placeholderText())
            resetPlaceholder(false);
        break;
    case QEvent::Hide:
        edit()->deselect();
        break;
    case QEvent::FocusOut:
        if (edit()->text().isEmpty())
            resetPlaceholder(true);
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            onReturnPressed();
        else if (!key->text().isEmpty() && key->text().at(0).isPrint() && edit()->text() == placeholderText())
            // The first letter typed replaces the hint.
            resetPlaceholder(false);
        break;
    }
    default:
        break;
    }
    // The box always gets the event too.
    return false;
}

void DictView::onReturnPressed()
{
    // Return before the typing delay ran out still means the text in the box.
    if (m_searchTimer->isActive()) {
        // Stopped first, or the timer would run the same search again. If the text is a wildcard,
        // onSearch() only sends it off and sets m_searching, so the next check makes Return wait
        // for the answer.
        m_searchTimer->stop();
        onSearch();
    }
    // The words are still being looked for: the first one found opens.
    if (m_searching) {
        m_openWhenFound = true;
        return;
    }
    openChosen();
}

void DictView::openChosen()
{
    m_openWhenFound = false;
    const QModelIndex current = m_listView->currentIndex();
    const QVector<VokKrecord>& rows = m_model->rows();
    // An index can be current without being selected; only a selected row counts as the user's
    // choice.
    if (current.isValid() && current.row() < rows.size() && m_listView->selectionModel()->isSelected(current)) {
        showKrecord(rows.at(current.row()));
        return;
    }
    // The history gets the krecord's own spelling: "CAT" typed for "cat" is remembered as "cat".
    // The comparison makes sure that the hit still belongs to the text in the box.
    if (!m_exactId.isEmpty()) {
        const VokKrecord hit = VokKrecords::instance()->krecordByUid(VokDict::instance()->dictBookId(), m_exactId);
        if (hit.question.compare(edit()->text(), Qt::CaseInsensitive) == 0)
            m_history->addHisRec(hit.question);
        showWord(m_exactId);
        return;
    }
    // A prefix or a pattern: its first match.
    if (!m_historyMode && !rows.isEmpty()) {
        // Selecting the row also starts the select timer, so onSelectWord() shows the same row
        // once more 150 ms later and emits currentItemChange.
        m_listView->setCurrentIndex(m_model->index(0, 0));
        showKrecord(rows.first());
        return;
    }
    // The note above the list already says why nothing was looked up.
    if (!VokDict::expressionError(edit()->text()).isEmpty())
        return;
    // An empty _id becomes an empty krecord, which showKrecord() answers with "empty result!".
    showWord(QString());
}

void DictView::showSearchNote(SearchNote note, const QString& detail)
{
    switch (note) {
    case SearchNote::None:
        m_searchNote->hide();
        return;
    case SearchNote::Searching:
        m_searchNote->setText(tr("Looking the words up..."));
        break;
    case SearchNote::Stopped:
        // The wording depends on the model's rows, so the results must be in the model before this
        // note is asked for.
        m_searchNote->setText(m_model->rows().isEmpty()
                                  ? tr("The search took too long and was stopped before it found a word.")
                                  : tr("The search took too long and was stopped: these are the words it found by "
                                       "then."));
        break;
    case SearchNote::InvalidExpression:
        m_searchNote->setText(tr("This is not a valid regular expression: %1.").arg(detail));
        break;
    }
    // Drawn as a fault, like a look-up that was stopped.
    m_searchNote->setProperty("stopped", note == SearchNote::Stopped || note == SearchNote::InvalidExpression);
    m_searchNote->show();
}

// With the whole text selected, the next letter typed replaces the old word.
void DictView::hilightWord()
{
    if (!edit()->text().isEmpty())
        edit()->selectAll();
}

void DictView::onTextChanged()
{
    m_searchTimer->start();
    // The history bar goes with the first edit, before the delay has run out; onSearch() brings it
    // back if the box turns out to be empty.
    m_frameHistory->hide();
}

// ---- Searching ----

void DictView::onSearch()
{
    QString text = edit()->text();
    DictDelegate::setHighlightText(text);
    // Typed into the hint: the hint goes, the typed text stays.
    const QString hint = placeholderText();
    // With "a" typed behind the hint, the box holds the hint plus "a", and "a" is what remains to
    // be searched. The signals are blocked because this search is already under way.
    if (text != hint && text.contains(hint)) {
        text.remove(hint);
        const QSignalBlocker blocker(edit());
        edit()->setText(text);
        DictDelegate::setHighlightText(text);
    }
    // For an empty text this lists the history and calls off a running look-up, so nothing is left
    // to do after it.
    setHistoryMode(text.isEmpty());
    if (text.isEmpty())
        return;
    // showResults() sets the _id on an exact hit but does not reset it, so the hit of the previous
    // text has to go first.
    m_exactId.clear();
    if (edit()->property("empty").toBool()) {
        edit()->setProperty("empty", false);
        Vok::repolish(edit());
    }
    // Raised for texts answered at once as well, so that a late answer to an earlier wildcard no
    // longer matches.
    const int serial = ++m_searchSerial;
    // An expression that cannot be compiled finds nothing, and "no results"
    // would only hide the typing error.
    const QString invalid = VokDict::expressionError(text);
    if (!invalid.isEmpty()) {
        m_searching = false;
        m_searcher->cancel();
        DictDelegate::setHistoryMode(false);
        m_model->clear();
        m_emptyLabel->hide();
        showSearchNote(SearchNote::InvalidExpression, invalid);
        return;
    }
    if (VokDict::isSlowForm(text)) {
        m_searching = true;
        m_searcher->request(serial, text, ResultLimit);
        // Nothing of an older list stands for the words being looked for.
        DictDelegate::setHistoryMode(false);
        m_model->clear();
        showSearchNote(SearchNote::Searching);
        return;
    }
    m_searching = false;
    // A look-up still under way for an older text is not wanted any more.
    m_searcher->cancel();
    QVector<VokKrecord> results;
    VokDict::instance()->search(text, results, ResultLimit);
    showResults(text, results);
    showSearchNote(SearchNote::None);
}

// If "a*" was sent as 7 and "ab*" as 8, the answer numbered 7 is dropped. The results are listed
// before the note and openChosen(), since both read the model's rows.
void DictView::onSearchFinished(int serial, const QString& text, const QVector<VokKrecord>& results, bool complete)
{
    if (serial != m_searchSerial)
        return;
    m_searching = false;
    showResults(text, results);
    showSearchNote(complete ? SearchNote::None : SearchNote::Stopped);
    if (m_openWhenFound)
        openChosen();
}

void DictView::showResults(const QString& text, const QVector<VokKrecord>& results)
{
    DictDelegate::setHistoryMode(false);
    m_model->setKrecords(results);
    // "empty result!" answered an earlier look-up, not these matches.
    if (!results.isEmpty())
        m_emptyLabel->hide();
    // For a prefix the first row is enough: results come in case-blind question order, and a word
    // sorts before its own extensions, "cat" before "catalog".
    if (!results.isEmpty() && results.first().question.compare(text, Qt::CaseInsensitive) == 0)
        m_exactId = results.first()._id;
}

// Switching off changes only the flags and the bar; the old rows stay until the caller replaces
// them. Switching on also ends a running look-up and loads the current user's entries. The signal
// is sent on every call, even when the mode stays the same.
void DictView::setHistoryMode(bool on)
{
    m_historyMode = on;
    DictDelegate::setHistoryMode(on);
    m_frameHistory->setVisible(on);
    if (on) {
        // A search still under way is no longer wanted: it stops.
        ++m_searchSerial;
        m_searching = false;
        m_openWhenFound = false;
        m_searcher->cancel();
        showSearchNote(SearchNote::None);
        QVector<VokKrecord> entries;
        m_history->load(entries, AppPref::instance()->currentUserId());
        m_model->setKrecords(entries);
        m_clearHistoryBtn->setEnabled(!entries.isEmpty());
    }
    emit showHistory(on);
}

// ---- Choosing and showing ----

void DictView::onSelectionChanged(const QItemSelection& /*selected*/, const QItemSelection& /*deselected*/)
{
    // Each change restarts the delay: moving through five rows at 50 ms apiece shows only the
    // fifth.
    m_selectTimer->start();
}

void DictView::onSelectWord()
{
    const QModelIndex index = m_listView->currentIndex();
    // The rows may have been replaced or emptied since the selection started the timer, so the
    // index is checked against them again.
    if (!index.isValid() || index.row() >= m_model->rows().size())
        return;
    showKrecord(m_model->rows().at(index.row()));
    emit currentItemChange(index);
}

void DictView::showWord(const QString& id)
{
    const QString book = VokDict::instance()->dictBookId();
    // A missing _id and a missing dictionary book end alike, in an empty krecord.
    showKrecord(id.isEmpty() || book.isEmpty() ? VokKrecord() : VokKrecords::instance()->krecordByUid(book, id));
}

void DictView::showKrecord(const VokKrecord& krecord)
{
    VokKrecord shown = krecord;
    // A history entry: the dictionary's krecord of the word, as it is now.
    if (shown._id.isEmpty() && !shown.question.isEmpty())
        shown = VokDict::instance()->exactMatch(shown.question);
    // A krecord without an answer counts as not found. So does a history word the dictionary does
    // not have, for which exactMatch() returns an empty record.
    const bool found = !shown.question.isEmpty() && !shown.answer.isEmpty();
    if (found) {
        // Every word shown is remembered, the first one of the page too.
        m_history->addHisRec(shown.question);
        showCard(shown);
        // Opening a row must not start a search, which would replace the list the user is choosing
        // from.
        const QSignalBlocker blocker(edit());
        edit()->setText(shown.question);
        if (edit()->property("empty").toBool()) {
            edit()->setProperty("empty", false);
            Vok::repolish(edit());
        }
        m_wordEdit->clearButton()->show();
    }
    // showCard() may end without a card. The label then takes its place, so exactly one of the two
    // is shown.
    const bool cardShown = found && m_card;
    m_emptyLabel->setVisible(!cardShown);
    if (m_card)
        m_card->setVisible(cardShown);
}

// Keeps a single card and refills it as long as the question type stays the same; another type
// replaces the widget, and the new one needs its connections made again.
void DictView::showCard(const VokKrecord& krecord)
{
    QuestionCreator* creator = QuestionCreator::instance();
    const int type = creator->questionType(krecord, QuestionBase::DetailMode);
    if (m_card && type == m_cardType) {
        creator->restoreExamQuestion(m_card, krecord, QVariant());
        return;
    }
    // A krecord of another kind needs a card of its kind.
    delete m_card;
    m_card = creator->createQuestion(krecord, m_desc, QVariant(), QuestionBase::DetailMode);
    // The type counts only together with a card, so after a failed creation the next call tries
    // again.
    m_cardType = type;
    if (!m_card)
        return;
    m_card->setObjectName(QStringLiteral("dictview_question"));
    connect(m_card, &QuestionBase::rankChanged, this, &DictView::onRankChanged);
    connect(m_card, &QuestionBase::commentsRequested, this, &DictView::commentsRequested);
    // Index 0 puts the card above the label. The cast holds because buildCardArea() gave m_desc a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(m_desc->layout())->insertWidget(0, m_card, 1);
}

void DictView::clearInput()
{
    // Drops a search still waiting for its delay; the blocker below keeps the clearing from
    // starting another.
    m_searchTimer->stop();
    {
        const QSignalBlocker blocker(edit());
        edit()->clear();
    }
    m_wordEdit->clearButton()->hide();
}

void DictView::onClear()
{
    {
        const QSignalBlocker blocker(edit());
        edit()->clear();
    }
    // An answer still on its way must not fill the list just emptied, nor open a word because
    // Return was pressed earlier.
    ++m_searchSerial;
    m_searching = false;
    m_openWhenFound = false;
    m_searcher->cancel();
    showSearchNote(SearchNote::None);
    m_exactId.clear();
    m_model->clear();
    if (m_card)
        m_card->hide();
    m_emptyLabel->hide();
    edit()->setFocus();
}

void DictView::onRankChanged()
{
    setProperty("rankChanged", true);
}

// ---- The history ----

void DictView::onClearHistory()
{
    // The call does not wait for the user: the answer arrives later through clicked, in
    // onMsgClicked().
    TovMessageBox* box =
        TovMessageBox::question(tr("You confirm whether empty inquires the history items?"), QString(),
                                QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
    box->setObjectName(QStringLiteral("clearHistory"));
    connect(box, &TovMessageBox::clicked, this, &DictView::onMsgClicked);
}

void DictView::onMsgClicked(int button)
{
    // sender() is set only while a signal is being delivered; called directly, the slot does
    // nothing.
    auto* box = qobject_cast<TovMessageBox*>(sender());
    if (!box)
        return;
    box->close();
    // The box is deleted only once control is back in the event loop, so its name can still be
    // read below.
    box->deleteLater();
    if (box->objectName() == QLatin1String("clearHistory") && button == QDialogButtonBox::Yes) {
        m_history->clear();
        m_model->clear();
        m_clearHistoryBtn->setEnabled(false);
    }
}

void DictView::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    AppPref* pref = AppPref::instance();
    if (!pref->value(QLatin1String(UserChangedKey)).toBool())
        return;
    // Another user signed in: nothing of the previous one stays on show,
    // and the list is the new user's history.
    m_model->clear();
    if (m_card)
        m_card->hide();
    m_emptyLabel->hide();
    edit()->setFocus();
    pref->setValue(QLatin1String(UserChangedKey), false);
    // The box is emptied first on purpose. If it still held the hint, resetPlaceholder(true) would
    // see no change and skip setHistoryMode(true), and the new user's history would not be loaded.
    clearInput();
    resetPlaceholder(true);
}
