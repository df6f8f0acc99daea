/*
 * Gives the question cards their common parts: builders for labels and buttons, showing and hiding
 * the answer, notes, hot keys, the memory rank and the notebook. A card first receives its record
 * through setKrecord, then showQuestion and showAnswer display it. The builders fill member
 * pointers that are tested for null before use, so a card may create just the parts it needs.
 * Clicks and keys end in showAnswer, speak or a signal to the host. The question-type menu is one
 * global object, and its signals go to the card that last attached it.
 */
#include "questionbase.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "cardmedia.h"
#include "dictdelegate.h"
#include "questionnotes.h"
#include "tovtipwidget.h"
#include "vokclock.h"
#include "vokdatabase.h"
#include "vokdbprefs.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokuserprefs.h"

namespace {

QMenu* g_qtypeMenu = nullptr;
// The card whose slots the shared question-type menu drives.
QPointer<QuestionBase> g_qtypeMenuOwner;
// Seconds since the epoch of the last accepted notebook click, shared by all
// cards.
qint64 g_lastNotebookClick = -1;

// Registered as a post routine, so the parentless menu is destroyed while the application shuts
// down and not after it.
void deleteQtypeMenu()
{
    delete g_qtypeMenu;
    g_qtypeMenu = nullptr;
}

QString currentUserId()
{
    return AppPref::instance()->currentUserId();
}

bool autoReadSetting()
{
    // The setting is kept per user: for a user id "u1" the key is "u1/autoread". Without a stored
    // value auto read is on.
    return AppPref::instance()->value(QStringLiteral("%1/autoread").arg(currentUserId()), true).toBool();
}

int hotKeyIndex(const QString& key)
{
    static const QStringList keys = {"a", "b", "c", "d"};
    static const QStringList digits = {"1", "2", "3", "4"};
    // Letters and digits name the same options: "b" and "2" both give 1. Any other key gives -1.
    const int letter = keys.indexOf(key);
    return letter >= 0 ? letter : digits.indexOf(key);
}

} // namespace

QuestionBase::QuestionBase(int mode, QWidget* parent)
    : QFrame(parent)
    , mode(mode)
{
    setProperty("isDetail", mode == DetailMode);
}

QuestionBase::~QuestionBase() = default;

// ---- Virtual operations: the base behaviour ----

void QuestionBase::setHotKeyEnabled(bool enabled)
{
    // Only the flag changes here. A card already on screen keeps the shortcuts it has until it is
    // next shown, as showEvent is where the flag is read.
    m_hotKeysEnabled = enabled;
}

void QuestionBase::setOptions(const QVector<QuestionBase*>&)
{
}

void QuestionBase::setMaxTryTimes(int)
{
}

void QuestionBase::createImagePanel(const QSize&)
{
}

void QuestionBase::showQuestion()
{
    // The type button is offered for kbases of kind 0 only. Attaching on each showQuestion moves
    // the shared menu to the card shown last.
    if (m_qtypeButton) {
        m_qtypeButton->setVisible(VokKbases::instance()->kbaseKind(krecord.kbiid) == 0);
        attachQtypeMenu();
    }
    if (m_briefNotesLabel)
        m_briefNotesLabel->hide();
}

void QuestionBase::setQuestionTextVisible(bool)
{
}

void QuestionBase::showAnswer(bool show, bool withNotes, bool sampleNotes)
{
    if (m_briefNotesLabel) {
        // The text is rebuilt only when notes are asked for; otherwise the label is hidden and its
        // old text stays unused.
        if (withNotes)
            m_briefNotesLabel->setText(sampleNotes ? briefNotesWithSampleHtml() : briefNotesHtml());
        // The skin frames the notes: notes without a memory aid (or sample)
        // would be an empty box under the answer.
        m_briefNotesLabel->setVisible(withNotes && !m_briefNotesLabel->text().isEmpty());
    }
    // Auto read needs a speaker button on the card, a speakable record and the user's setting. The
    // detail view never reads by itself.
    if ((mode == LearningMode || mode == ExamMode || mode == EvaluationMode) && show && m_speakerButton) {
        if (speakable && autoReadSetting())
            speak();
    }
    // Set before the signals go out, so a receiver that looks at answerShown sees the new state.
    answerShown = show;
    if (show)
        emit answerDidAppear(withNotes);
    else
        emit answerDidDisappear();
}

void QuestionBase::setBriefNotesVisible(bool)
{
}

void QuestionBase::setSoundmarkTextVisible(bool)
{
}

void QuestionBase::imageFrameAction(int)
{
}

void QuestionBase::prepareQtypeChange()
{
}

void QuestionBase::speak()
{
    // This guard sits below the speaker button, the "r" key and auto read, so for qtype 6 none of
    // them makes a sound through this base version.
    if (krecord.qtype != 6)
        CardMedia::instance()->speak(krecord, mode);
}

// ---- Widget builders ----

QLabel* QuestionBase::createBriefNotesLabel()
{
    m_briefNotesLabel = new QLabel(this);
    m_briefNotesLabel->setObjectName(QStringLiteral("briefNotes"));
    m_briefNotesLabel->setWordWrap(true);
    m_briefNotesLabel->setCursor(Qt::PointingHandCursor);
    m_briefNotesLabel->installEventFilter(this);
    m_briefNotesLabel->setToolTip(tr("Click here to hide the answer") + QLatin1Char(' ') + tr("hotKey: space"));
    // Starts hidden; showAnswer reveals it once there are notes to show.
    m_briefNotesLabel->hide();
    return m_briefNotesLabel;
}

QLabel* QuestionBase::createQuestionLabel()
{
    m_questionLabel = new QLabel(this);
    m_questionLabel->setObjectName(QStringLiteral("q_normal"));
    m_questionLabel->setWordWrap(true);
    m_questionLabel->installEventFilter(this);
    // The hand cursor appears just where a press acts: handleMousePress ignores the question in
    // the detail view.
    if (mode != DetailMode)
        m_questionLabel->setCursor(Qt::PointingHandCursor);
    return m_questionLabel;
}

QLabel* QuestionBase::createAnswerLabel()
{
    // No event filter is installed here, unlike for the question label. A card whose answer should
    // react to clicks must install one itself.
    m_answerLabel = new QLabel(this);
    m_answerLabel->setObjectName(QStringLiteral("a_normal"));
    m_answerLabel->setWordWrap(true);
    return m_answerLabel;
}

QLabel* QuestionBase::createSoundmarkLabel()
{
    m_soundmarkLabel = new QLabel(this);
    m_soundmarkLabel->setObjectName(QStringLiteral("soundmark_normal"));
    m_soundmarkLabel->installEventFilter(this);
    return m_soundmarkLabel;
}

QToolButton* QuestionBase::createSpeakerButton()
{
    m_speakerButton = new QToolButton(this);
    m_speakerButton->setObjectName(QStringLiteral("speaker"));
    m_speakerButton->setCursor(Qt::PointingHandCursor);
    // The tip is chosen once, when the button is made, so m_ctrlKeyStyle has to be set before that
    // to be reflected in it.
    m_speakerButton->setToolTip(m_ctrlKeyStyle ? tr("hotKey: Ctrl+R") : tr("hotKey: R/r"));
    connect(m_speakerButton, &QToolButton::clicked, this, &QuestionBase::speak);
    return m_speakerButton;
}

QPushButton* QuestionBase::createAutoReadButton()
{
    m_autoReadButton = new QPushButton(tr("Auto read"), this);
    m_autoReadButton->setObjectName(QStringLiteral("autoReadSwitch"));
    m_autoReadButton->setCheckable(true);
    // The state is set before toggled is connected, so the starting value is not sent to CardMedia
    // as a change.
    m_autoReadButton->setChecked(autoReadSetting());
    CardMedia* media = CardMedia::instance();
    connect(m_autoReadButton, &QPushButton::toggled, media, &CardMedia::setAutoRead);
    connect(media, &CardMedia::autoReadChanged, this, &QuestionBase::autoReadChanged);
    return m_autoReadButton;
}

QPushButton* QuestionBase::createQtypeButton()
{
    m_qtypeButton = new QPushButton(tr("question type"), this);
    m_qtypeButton->setObjectName(QStringLiteral("qtypeBtn"));
    m_qtypeButton->setToolTip(tr("set qtype and answer to question."));
    m_qtypeButton->setFocusPolicy(Qt::NoFocus);
    return m_qtypeButton;
}

QHBoxLayout* QuestionBase::createSpeakerRow()
{
    // The returned layout has no parent yet; the caller must add it to its own. Widgets that
    // already exist are reused, so a card may create some of them beforehand.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_soundmarkLabel ? m_soundmarkLabel : createSoundmarkLabel());
    row->addSpacing(4);
    row->addWidget(m_speakerButton ? m_speakerButton : createSpeakerButton());
    row->addStretch();
    if (mode != DetailMode) {
        row->addWidget(m_autoReadButton ? m_autoReadButton : createAutoReadButton());
        // Only a learning card gets the button that changes the question type.
        if (mode == LearningMode)
            row->addWidget(m_qtypeButton ? m_qtypeButton : createQtypeButton());
    }
    return row;
}

QFrame* QuestionBase::createButtonsFrame()
{
    m_buttonsFrame = new QFrame(this);
    m_buttonsFrame->setObjectName(QStringLiteral("questionButtonsFrame"));
    m_buttonsFrame->setFrameStyle(QFrame::NoFrame);

    m_rememberButton = new QPushButton(tr("remember"), m_buttonsFrame);
    m_rememberButton->setObjectName(QStringLiteral("rememberbtn"));
    m_rememberButton->setCheckable(true);
    m_rememberButton->setFocusPolicy(Qt::NoFocus);
    connect(m_rememberButton, &QPushButton::clicked, this, &QuestionBase::onRemember);

    m_markButton = new QToolButton(m_buttonsFrame);
    m_markButton->setObjectName(QStringLiteral("markAsBtn"));
    m_markButton->setCursor(Qt::PointingHandCursor);
    // The clicked signal answers the left button only; the filter adds the right one.
    m_markButton->installEventFilter(this);
    connect(m_markButton, &QToolButton::clicked, this, &QuestionBase::onShowMenu);

    m_rankLabel = new QLabel(m_buttonsFrame);
    m_rankLabel->setObjectName(QStringLiteral("rankLabel"));
    m_rankLabel->setCursor(Qt::PointingHandCursor);
    // A label has no clicked signal, so its presses arrive through the filter.
    m_rankLabel->installEventFilter(this);

    m_commentsButton = new QPushButton(QCoreApplication::translate("LearnSheet", "comments"), m_buttonsFrame);
    m_commentsButton->setObjectName(QStringLiteral("comments"));
    m_commentsButton->setFocusPolicy(Qt::NoFocus);
    connect(m_commentsButton, &QPushButton::clicked, this, &QuestionBase::onComments);

    m_notebookButton = new QPushButton(tr("notebook"), m_buttonsFrame);
    m_notebookButton->setObjectName(QStringLiteral("notebook"));
    m_notebookButton->setCheckable(true);
    m_notebookButton->setFocusPolicy(Qt::NoFocus);
    connect(m_notebookButton, &QPushButton::clicked, this, &QuestionBase::notebook);

    auto* layout = new QHBoxLayout(m_buttonsFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_rememberButton);
    auto* mark = new QHBoxLayout;
    mark->setContentsMargins(0, 0, 0, 0);
    mark->setSpacing(2);
    mark->addWidget(m_markButton);
    mark->addWidget(m_rankLabel);
    layout->addLayout(mark);
    layout->addStretch();
    layout->addWidget(m_commentsButton);
    layout->addWidget(m_notebookButton);

    DictDelegate::instance()->refreshRankPixmaps();
    return m_buttonsFrame;
}

void QuestionBase::showPlaceholder()
{
    // A widget can hold just one layout, so a second call must not build another.
    if (findChild<QLabel*>(QStringLiteral("placeholder")))
        return;
    auto* label = new QLabel(QStringLiteral("TODO"), this);
    label->setObjectName(QStringLiteral("placeholder"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

// ---- Text helpers ----

void QuestionBase::setLabelTextVisible(QLabel* label, bool visible)
{
    if (!label)
        return;
    if (!visible) {
        // The original style is saved on the first hide only; a second hide would otherwise save
        // the transparent one and the text could never come back. An empty style sheet is saved as
        // a valid value too, so it is restored as well.
        if (!label->property("css_str").isValid())
            label->setProperty("css_str", label->styleSheet());
        // Only the colour changes, so the label keeps its place and the card does not jump when
        // the text appears.
        label->setStyleSheet(QStringLiteral("color: transparent"));
        // Selected text is painted in its own colours, so a leftover selection could still reveal
        // the hidden text.
        label->setSelection(0, 0);
    } else if (label->property("css_str").isValid()) {
        label->setStyleSheet(label->property("css_str").toString());
    }
}


void QuestionBase::setKrecord(const VokKrecord& record)
{
    // The card works on its own copy: the notes1 filled in below does not reach the caller's
    // record.
    krecord = record;
    m_memLevel = record.mem.level;
    if (krecord.notes1.isEmpty()) {
        // A record without notes1 borrows the dictionary's. This must precede showQuestion,
        // because the soundmark and the picture list are read from notes1.
        const QString text = VokKrecords::instance()->dictionaryNotes(krecord);
        if (!text.isEmpty())
            krecord.notes1 = text;
    }
}

void QuestionBase::updateSoundmark()
{
    if (m_soundmarkLabel) {
        if (krecord.notes1.isEmpty()) {
            m_soundmarkLabel->hide();
        } else {
            // A notes1 of "abc" is shown as "[abc]"; an empty one hides the label, so no bare
            // brackets appear.
            m_soundmarkLabel->setText(QLatin1Char('[') + krecord.notes1 + QLatin1Char(']'));
            m_soundmarkLabel->show();
        }
    }
    if (m_speakerButton)
        m_speakerButton->setVisible(speakable);
    if (m_autoReadButton)
        m_autoReadButton->setVisible(speakable);
}

// ---- Notes ----

namespace {

// The dictionary's own krecord of the item, when the item's kbase has a
// dictionary book other than the item's book.
bool referenceKrecord(const VokKrecord& krecord, VokKrecord& reference)
{
    // The lookup needs a kbase, the item's own book and a reference id; without any one of them
    // there is no dictionary record to find.
    if (krecord.kbiid <= 0 || krecord.bkid.isEmpty() || krecord.ref_id.isEmpty())
        return false;
    const QString dictionary = VokKbases::instance()->dictBookId(krecord.kbiid);
    // When the item already belongs to the dictionary book, its own notes are the dictionary's and
    // must not be added twice.
    if (dictionary.isEmpty() || dictionary == krecord.bkid)
        return false;
    reference = VokKrecords::instance()->krecordByUid(dictionary, krecord.ref_id);
    // Id 0 means nothing was found, so callers may use the reference only when this returns true.
    return reference.id != 0;
}

} // namespace

QString QuestionBase::briefNotesHtml()
{
    VokKrecord reference;
    const bool found = referenceKrecord(krecord, reference);
    // The item's own notes and the dictionary's are both handed over; an empty string stands for a
    // missing dictionary record.
    return QuestionNotes::briefNotes(krecord.notes, found ? reference.notes : QString());
}

QString QuestionBase::briefNotesWithSampleHtml()
{
    VokKrecord reference;
    // Here the dictionary's notes replace the item's own instead of joining them. The condition
    // fills the reference before the branch reads it.
    return QuestionNotes::briefNotesWithSample(referenceKrecord(krecord, reference) ? reference.notes : krecord.notes);
}

void QuestionBase::appendReferenceNotes(QString& text)
{
    VokKrecord reference;
    if (!referenceKrecord(krecord, reference))
        return;
    // The line break separates the two notes, so it is left out when nothing stands before it.
    if (!text.isEmpty())
        text += QLatin1String("<br>");
    text += QuestionNotes::reduceBrief(reference.notes);
}

QString QuestionBase::notesHtml(bool withDictAnswer)
{
    // The skin's colours of the page come with the style sheet's polish.
    ensurePolished();
    // With this setting on, the page template is asked for with its reload flag, so edits to the
    // file can show without a restart.
    const bool reload = AppPref::instance()->value(QStringLiteral("disable_css_cache"), false).toBool();
    const QString page =
        QuestionNotes::pageTemplate(AppPref::instance()->rootDir() + "/htmls/search_result.html", reload);
    const int kind = VokKbases::instance()->kbaseKind(krecord.kbiid);
    VokKrecord reference;
    // The dictionary record is looked up for kbases of kind 0 only; for other kinds the reference
    // stays empty.
    const bool found = kind == 0 && referenceKrecord(krecord, reference);
    const QString body = QuestionNotes::fullNotes(kind, krecord.notes, found, reference.answer, reference.notes,
                                                  withDictAnswer);
    QString result = page;
    // The page's colours are the skin's, set on the card.
    result.replace(QLatin1String("$NOTES_TITLE_BACKGROUND"), m_notesColors.at(0));
    // This name is also the beginning of the one replaced above. In the other order the longer
    // placeholder would turn into the title colour followed by a stray "_BACKGROUND".
    result.replace(QLatin1String("$NOTES_TITLE"), m_notesColors.at(1));
    result.replace(QLatin1String("$NOTES_GRAY"), m_notesColors.at(2));
    // The notes go in last, so the colour placeholders are looked for in the page alone and never
    // in the notes' text.
    result.replace(QLatin1String("ACTUAL_RESULTS"), body);
    return result;
}

void QuestionBase::setNotesColors(const QString& colors)
{
    const QStringList parts = colors.split(QLatin1Char(','));
    // The list is taken whole or not at all. Its length must equal that of the stored colours,
    // since notesHtml reads them by position.
    if (parts.size() != m_notesColors.size())
        return;
    // All parts are checked before the first one is stored, so a bad colour at the end cannot
    // leave a mix of old and new. Blanks around a part are allowed: "red, blue" splits into "red"
    // and " blue", which is trimmed.
    for (const QString& part : parts) {
        if (!QColor::isValidColor(part.trimmed()))
            return;
    }
    for (int i = 0; i < parts.size(); ++i)
        m_notesColors[i] = parts.at(i).trimmed();
}

// ---- Hot keys ----

void QuestionBase::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Shortcuts exist only while the card is visible: made here and deleted in hideEvent, so
    // settings changed in between take effect at the next show.
    if (m_hotKeysEnabled)
        buildShortcuts();
}

void QuestionBase::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    clearShortcuts();
}

void QuestionBase::setShortcutsEnabled(bool enabled)
{
    for (QShortcut* shortcut : qAsConst(m_shortcuts))
        shortcut->setEnabled(enabled);
}

QShortcut* QuestionBase::addShortcut(const QString& key, const QString& objectName)
{
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    // The keys work wherever the focus is in the application. Two visible cards holding the same
    // key would make it ambiguous, and Qt would not emit activated for it.
    shortcut->setContext(Qt::ApplicationShortcut);
    // Holding a key down must not fire again and again, as that would flip the answer or step
    // through cards repeatedly.
    shortcut->setAutoRepeat(false);
    shortcut->setObjectName(objectName);
    connect(shortcut, &QShortcut::activated, this, &QuestionBase::slotHotKeyAction);
    m_shortcuts.append(shortcut);
    return shortcut;
}

void QuestionBase::buildShortcuts()
{
    // Old shortcuts go first; a second set with the same keys would make each of them ambiguous.
    clearShortcuts();
    const int ctrlCount = AppPref::instance()->value(QStringLiteral("combox_item_num"), 0).toInt();
    // A setting of 3 gives Ctrl+0, Ctrl+1 and Ctrl+2; the default of 0 gives none.
    for (int n = 0; n < ctrlCount; ++n)
        addShortcut(QStringLiteral("Ctrl+%1").arg(n), QStringLiteral("hotkey_ctrl_%1").arg(n));
    // In the Ctrl style the plain letters and digits are left free, so there are no option keys at
    // all.
    if (!m_ctrlKeyStyle) {
        for (const char* key : {"a", "b", "c", "d", "1", "2", "3", "4"})
            addShortcut(QLatin1String(key), QStringLiteral("hotkey_sn_") + QLatin1String(key));
    }
    QStringList keys;
    // The exam_key property cuts this group down to "r" and wins over the Ctrl style. The option
    // keys above are not affected by it.
    if (property("exam_key").toBool())
        keys = QStringList{"r"};
    else if (m_ctrlKeyStyle)
        keys = QStringList{"Space", ".", "Ctrl+r", "Ctrl+m", "Ctrl+n", "Ctrl+x", "Ctrl+z"};
    else
        keys = QStringList{"Space", ".", "r", "m", "n", "x", "z"};
    for (const QString& key : qAsConst(keys)) {
        QString name = key;
        // "Ctrl+r" and "r" both end up named "hotkey_char_r", so slotHotKeyAction handles both
        // styles with one branch.
        if (name.startsWith(QLatin1String("Ctrl+")))
            name = name.mid(5);
        addShortcut(key, QStringLiteral("hotkey_char_") + name);
    }
    if (property("direct_key").toBool() && !m_ctrlKeyStyle) {
        addShortcut(QStringLiteral("Left"), QStringLiteral("hotkey_direct_Left"));
        addShortcut(QStringLiteral("Right"), QStringLiteral("hotkey_direct_Right"));
    }
}

void QuestionBase::clearShortcuts()
{
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
}

void QuestionBase::slotHotKeyAction()
{
    // The key is recognised by the sender's object name, so a direct call, which has no sender,
    // does nothing.
    const QObject* source = sender();
    if (!source)
        return;
    const QString name = source->objectName();
    if (name.startsWith(QLatin1String("hotkey_ctrl_"))) {
        // The prefix is 12 characters long: "hotkey_ctrl_2" leaves "2".
        const int n = name.mid(12).toInt();
        // The count is read again because the setting may have shrunk since the shortcut was made.
        const int count = AppPref::instance()->value(QStringLiteral("combox_item_num"), 0).toInt();
        if (n >= 0 && n < count)
            emit sglHotCtrlKey(n);
    } else if (name.startsWith(QLatin1String("hotkey_sn_"))) {
        // This prefix has 10 characters: "hotkey_sn_c" leaves "c", which is option 2.
        const int index = hotKeyIndex(name.mid(10));
        if (index >= 0)
            emit optionItemSelectedByKey(index);
    } else if (name.startsWith(QLatin1String("hotkey_char_"))) {
        const QString key = name.mid(12);
        if (key == QLatin1String("Space")) {
            // Space depends on the host named in the property: an evaluation sheet gets its own
            // signal, an exam sheet gets none, and any other value, even an unset one, sends 3.
            const QString grab = property("grab_key_type").toString();
            if (grab == QLatin1String("evaluatesheet"))
                emit sglKeyUnkown();
            else if (grab != QLatin1String("examsheet"))
                emit sglHotKeyEvent(3);
        } else if (key == QLatin1String("r")) {
            speak();
        } else if (key == QLatin1String(".")) {
            emit sglHotKeyEvent(2);
        } else if (key == QLatin1String("m") || key == QLatin1String("x")) {
            emit sglHotKeyEvent(1);
        } else if (key == QLatin1String("n") || key == QLatin1String("z")) {
            emit sglHotKeyEvent(0);
        }
    } else if (name == QLatin1String("hotkey_direct_Left")) {
        // Left sends the same code as "m" and "x", and Right the same as "n" and "z", so receivers
        // cannot tell them apart.
        emit sglHotKeyEvent(1);
    } else if (name == QLatin1String("hotkey_direct_Right")) {
        emit sglHotKeyEvent(0);
    }
}

// ---- Clicks ----

bool QuestionBase::eventFilter(QObject* watched, QEvent* event)
{
    // The menu is placed on its show event because aboutToShow comes too early: the popup sets its
    // own position after that signal. The filter then leaves until the next opening installs it
    // again.
    if (watched == g_qtypeMenu && event->type() == QEvent::Show) {
        placeQtypeMenu(g_qtypeMenu);
        g_qtypeMenu->removeEventFilter(this);
    } else if (event->type() == QEvent::MouseButtonPress) {
        handleMousePress(watched, static_cast<QMouseEvent*>(event));
    }
    // The press is not swallowed: the watched widget still receives it, whatever handleMousePress
    // returned.
    return QFrame::eventFilter(watched, event);
}

bool QuestionBase::handleMousePress(QObject* watched, QMouseEvent* event)
{
    // Parts that were not created are null pointers, so a null watched object would match one of
    // them below.
    if (!watched)
        return false;
    if (watched == m_markButton) {
        // The left button is left to the clicked signal; acting on it here too would open the menu
        // twice.
        if (event->button() == Qt::RightButton)
            onShowMenu();
    } else if (watched == m_rankLabel) {
        onShowMenu();
    } else if (watched == m_questionLabel || watched == m_answerLabel || watched == m_briefNotesLabel) {
        // The brief notes answer a click like the answer they belong to.
        if (mode != DetailMode)
            showAnswer(!answerShown, false, false);
    } else if (watched == m_soundmarkLabel) {
        // While learning with a hidden soundmark, a press toggles the answer; in other cases it
        // speaks, provided the speaker button is visible.
        if (mode == LearningMode && soundmarkHidden)
            showAnswer(!answerShown, false, false);
        else if (m_speakerButton && m_speakerButton->isVisible())
            speak();
    } else {
        return false;
    }
    return true;
}

void QuestionBase::autoReadChanged(bool on)
{
    // The card whose button was clicked gets its own change back from CardMedia, and stops here
    // because the button already matches.
    if (!m_autoReadButton || m_autoReadButton->isChecked() == on)
        return;
    // Without the blocker, updating this button would send the change to CardMedia once more.
    const QSignalBlocker blocker(m_autoReadButton);
    m_autoReadButton->setChecked(on);
}

// ---- The question-type menu ----

QMenu* QuestionBase::qtypeMenu()
{
    // The menu is built on first use and then shared, so it has no parent card that could delete
    // it.
    if (g_qtypeMenu)
        return g_qtypeMenu;
    g_qtypeMenu = new QMenu;
    g_qtypeMenu->setObjectName(QStringLiteral("qtypeMenu"));
    const QStringList types = {
        tr("Automatically set the type"),          tr("Always use multiple choice questions"),
        tr("Always use the form of Questions and Answers"), tr("Always use listening form"),
        tr("Always use listening choice form"),    tr("Always use dictation form"),
    };
    for (int i = 0; i < types.size(); ++i) {
        QAction* action = g_qtypeMenu->addAction(types.at(i));
        action->setCheckable(true);
        // Types carry 0 to 5 and the directions below 100 to 102, so one number tells both the
        // group and the value.
        action->setData(i);
    }
    g_qtypeMenu->addSeparator();
    const QStringList directions = {tr("Automatically question"), tr("Always question to answer"),
                                    tr("Always answer to question")};
    for (int i = 0; i < directions.size(); ++i) {
        QAction* action = g_qtypeMenu->addAction(directions.at(i));
        action->setCheckable(true);
        action->setData(100 + i);
    }
    // Shown once, so that its first real popup is already polished.
    g_qtypeMenu->show();
    g_qtypeMenu->hide();
    qAddPostRoutine(deleteQtypeMenu);
    return g_qtypeMenu;
}

void QuestionBase::attachQtypeMenu()
{
    QMenu* menu = qtypeMenu();
    // The former owner lets go first, so one choice is handled by one card. This also covers a
    // card that attaches again, which would otherwise be connected twice. A deleted owner reads as
    // null here, and Qt has already dropped its connections.
    if (g_qtypeMenuOwner) {
        disconnect(menu, &QMenu::aboutToShow, g_qtypeMenuOwner, &QuestionBase::onQtypeMenuToShow);
        disconnect(menu, &QMenu::triggered, g_qtypeMenuOwner, &QuestionBase::onQtypeMenuTriggered);
    }
    m_qtypeButton->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &QuestionBase::onQtypeMenuToShow);
    connect(menu, &QMenu::triggered, this, &QuestionBase::onQtypeMenuTriggered);
    g_qtypeMenuOwner = this;
}

void QuestionBase::placeQtypeMenu(QMenu* menu)
{
    if (!m_qtypeButton)
        return;
    const QPoint corner = m_qtypeButton->mapToGlobal(m_qtypeButton->rect().bottomRight());
    // The menu's right edge lines up with the button's, 8 pixels below it: for a corner at x = 500
    // and a menu 180 wide, it starts at x = 320.
    menu->move(corner.x() - menu->width(), corner.y() + 8);
}

void QuestionBase::onQtypeMenuToShow()
{
    QMenu* menu = qtypeMenu();
    const VokUserPref pref = VokUserPrefs::instance()->userPrefById(currentUserId());
    const int q = pref.def_qtype;
    const int a = pref.extras.value(QStringLiteral("atoq"), QStringLiteral("0")).toInt();
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const int data = action->data().toInt();
        if (data < 100) {
            action->setChecked(data == q);
        } else {
            // A direction can be chosen for types 0 to 2 only; from 3 on, those entries are
            // disabled and unchecked.
            const bool enabled = q <= 2;
            action->setEnabled(enabled);
            action->setChecked(enabled && data - 100 == a);
        }
    }
    // The values shown are kept on the menu, so onQtypeMenuTriggered can tell a real change from a
    // click on the current entry.
    menu->setProperty("qtype", q);
    menu->setProperty("atoq", a);
    // Lets this card's eventFilter place the menu under its button when the show event arrives.
    menu->installEventFilter(this);
}

void QuestionBase::onQtypeMenuTriggered(QAction* action)
{
    if (!action)
        return;
    const int data = action->data().toInt();
    // An entry with data 102 becomes "atoq" with value 2, while 3 becomes "qtype" with value 3.
    const QString key = data < 100 ? QStringLiteral("qtype") : QStringLiteral("atoq");
    const int value = data < 100 ? data : data - 100;
    // Choosing the current entry writes nothing and sends no signal; its check mark is set afresh
    // at the next opening.
    if (value == qtypeMenu()->property(key.toLatin1().constData()).toInt())
        return;
    // Subclasses get their turn before the new setting is stored and announced.
    prepareQtypeChange();
    VokDbPrefs::instance()->setValue(key, QString::number(value), 0);
    emit changeQType();
}

// ---- Remember, ranks and the notebook ----

int QuestionBase::currentRank() const
{
    return VokKbases::instance()->rankOfLevel(krecord.kbiid, m_memLevel);
}

void QuestionBase::showRank(int rank)
{
    // The remember button and the mark with its rank name exclude each other: an item with a rank
    // shows only the latter, and updataRememberBtn switches back when there is no row.
    if (m_rememberButton)
        m_rememberButton->hide();
    if (m_markButton) {
        m_markButton->setIcon(DictDelegate::instance()->rankPixmap(rank, true));
        m_markButton->show();
    }
    if (m_rankLabel) {
        m_rankLabel->setText(VokKbases::instance()->levelName(krecord.kbiid, rank));
        m_rankLabel->show();
    }
}

void QuestionBase::showTip(const QString& text, const QString& objectName)
{
    TovTipWidget::instance()->showTip(text, objectName);
}

void QuestionBase::updataRememberBtn()
{
    // Only the signed-in user's row: a user file may hold other users' rows.
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("SELECT level FROM mems Where krid = ? and uid = ? limit 1"));
    query.addBindValue(krecord.ref_id);
    query.addBindValue(currentUserId());
    // On a failed query the buttons stay as they were, since nothing is known about the item.
    if (!query.exec()) {
        qWarning() << "NormalQuestion::updataRememberBtn" << query.lastError().text() << query.lastQuery();
        return;
    }
    if (query.next()) {
        // The stored level replaces the one that came with the record, which may be out of date by
        // now.
        m_memLevel = query.value(0).toInt();
        showRank(currentRank());
        return;
    }
    if (m_rememberButton) {
        // Without a row the item is not being learned yet, so remember is offered unchecked and
        // the mark and rank are hidden.
        m_rememberButton->setChecked(false);
        m_rememberButton->show();
    }
    if (m_markButton)
        m_markButton->hide();
    if (m_rankLabel)
        m_rankLabel->hide();
}

bool QuestionBase::setRank(int rank)
{
    // A rank covers a span of levels, and choosing it stores the lowest of them.
    const int level = VokKbases::instance()->rankMinLevel(krecord.kbiid, rank);
    // A negative result means failure; m_memLevel then keeps the old level, so currentRank still
    // gives the rank from before.
    if (VokMem::instance()->setLevel(krecord, level, m_memLevel) < 0)
        return false;
    m_memLevel = level;
    return true;
}

void QuestionBase::onRemember()
{
    if (!setRank(0)) {
        // The click has already checked the button, so a failed save must uncheck it again.
        if (m_rememberButton)
            m_rememberButton->setChecked(false);
        return;
    }
    showRank(0);
    emit rankChanged();
    showTip(tr("added to mems."), QStringLiteral("remember"));
}

void QuestionBase::onComments()
{
    emit commentsRequested(krecord);
}

void QuestionBase::onShowMenu()
{
    DictDelegate* delegate = DictDelegate::instance();
    QMenu* menu = delegate->menu(krecord.kbiid);
    if (!menu)
        menu = delegate->createMenu(krecord.kbiid);
    // The menu comes from the delegate and may still be connected to another card. Dropping every
    // receiver of triggered makes sure one choice changes only this card's item.
    disconnect(menu, &QMenu::triggered, nullptr, nullptr);
    connect(menu, &QMenu::triggered, this, &QuestionBase::onMenuTriggered);
    // The mark and the delete entries are set at each opening, since rank and notebook state may
    // have changed since the last one.
    delegate->setCurrentRank(menu, currentRank());
    delegate->addDeleteActions(menu, false, VokKrecords::instance()->isNoteExists(krecord._id));
    // A card without a mark button opens the menu at its own lower left corner.
    const QWidget* anchor = m_markButton ? static_cast<QWidget*>(m_markButton) : this;
    menu->popup(anchor->mapToGlobal(anchor->rect().bottomLeft()));
}

void QuestionBase::onMenuTriggered(QAction* action)
{
    if (!action || !isVisible())
        return;
    const int data = action->data().toInt();
    // Values from -1 up are ranks, and the lower ones are commands: -3 adds to the notebook, -4
    // removes from it and -5 opens the comments. Choosing the current rank, or a failed save,
    // changes nothing on the card.
    if (data >= -1) {
        if (data == currentRank() || !setRank(data))
            return;
        showRank(data);
        emit rankChanged();
    } else if (data == -3) {
        if (!VokKrecords::instance()->addNote(krecord))
            return;
        // The state is read back from the store, so the notebook button follows a change made
        // through this menu.
        updateNotebookState();
        showTip(QCoreApplication::translate("VokKrecordView", "added to notebook."), QStringLiteral("add_note"));
    } else if (data == -4) {
        if (!VokKrecords::instance()->removeNote(krecord._id))
            return;
        updateNotebookState();
        showTip(QCoreApplication::translate("VokKrecordView", "removed from notebook."), QStringLiteral("del_note"));
    } else if (data == -5) {
        onComments();
    }
}

void QuestionBase::updateNotebookState()
{
    m_inNotebook = VokKrecords::instance()->isNoteExists(krecord._id);
    if (m_notebookButton)
        m_notebookButton->setChecked(m_inNotebook);
}

void QuestionBase::notebook()
{
    const qint64 second = VokClock::instance()->msecsSinceEpoch() / 1000;
    // Clicks are compared by whole seconds: 5001 and 5999 ms both give 5, so the second is
    // dropped, while 6000 is accepted. The time is shared, so a quick click on another card is
    // dropped too.
    if (second == g_lastNotebookClick) {
        // The click toggled the button; it keeps showing the real state.
        if (m_notebookButton)
            m_notebookButton->setChecked(m_inNotebook);
        return;
    }
    g_lastNotebookClick = second;
    // The button is disabled while the store is being changed and enabled again at the end.
    if (m_notebookButton)
        m_notebookButton->setEnabled(false);
    if (m_inNotebook) {
        if (VokKrecords::instance()->removeNote(krecord._id)) {
            m_inNotebook = false;
            showTip(tr("removed from notebook."), QStringLiteral("del_note"));
        } else if (m_notebookButton) {
            m_notebookButton->setChecked(true);
        }
    } else {
        qDebug() << "question is" << krecord.question;
        if (VokKrecords::instance()->addNote(krecord)) {
            m_inNotebook = true;
            showTip(tr("added to notebook."), QStringLiteral("add_note"));
        } else if (m_notebookButton) {
            m_notebookButton->setChecked(false);
        }
    }
    if (m_notebookButton) {
        // The click flipped the button by itself; this brings it in line with m_inNotebook on
        // success and failure alike. Since setChecked does not emit clicked, this slot is not
        // entered again.
        m_notebookButton->setChecked(m_inNotebook);
        m_notebookButton->setEnabled(true);
    }
}
