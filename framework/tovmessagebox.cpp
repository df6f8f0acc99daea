#include "tovmessagebox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include "tovskin.h"
#include "tovwidgethelper.h"
#include "vokdebuglog.h"
#include "vokpref.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

struct ButtonText
{
    QDialogButtonBox::StandardButton button;
    const char* text;
    const char* objectName;
};

// The texts are looked up in their own context so the skin's translations of
// them stay apart from Qt's own.
const ButtonText ButtonTexts[] = {
    {QDialogButtonBox::Ok, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "OK"), "dialog_yes"},
    {QDialogButtonBox::Save, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Save"), nullptr},
    {QDialogButtonBox::SaveAll, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Save All"), nullptr},
    {QDialogButtonBox::Open, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Open"), nullptr},
    {QDialogButtonBox::Yes, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Yes"), "dialog_yes"},
    {QDialogButtonBox::YesToAll, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Yes to All"), nullptr},
    {QDialogButtonBox::No, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "No"), "dialog_no"},
    {QDialogButtonBox::NoToAll, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "No to All"), nullptr},
    {QDialogButtonBox::Abort, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Abort"), nullptr},
    {QDialogButtonBox::Retry, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Retry"), nullptr},
    {QDialogButtonBox::Ignore, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Ignore"), nullptr},
    {QDialogButtonBox::Close, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Close"), "dialog_no"},
    {QDialogButtonBox::Cancel, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Cancel"), "dialog_no"},
    {QDialogButtonBox::Discard, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Discard"), nullptr},
    {QDialogButtonBox::Help, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Help"), nullptr},
    {QDialogButtonBox::Apply, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Apply"), nullptr},
    {QDialogButtonBox::Reset, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Reset"), nullptr},
    {QDialogButtonBox::RestoreDefaults, QT_TRANSLATE_NOOP("QDialogButtonBox2222", "Restore Defaults"),
     nullptr},
};

// Where a line of a box's text may end inside a path.
constexpr QChar PathBreak(0x200B);

QFrame* makeFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

// The box's text scrolls where the window has no room for all of it (a low
// window, a large scale) rather than losing its last lines. It asks for the
// size its text asks for, and for the height the text needs at the width it
// gets; its narrowest is the text's longest line that cannot wrap. A text
// its caller keeps on one line stays so where the box has room for the
// line, and wraps where it has not: cut at the box's edge, the rest would
// never be seen (a long sentence, Chinese text with no spaces, a narrow
// window, a large font).
class TextArea : public QScrollArea
{
public:
    explicit TextArea(QWidget* parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("TovTextArea"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        // The keys stay the box's (Return, Space answer it).
        setFocusPolicy(Qt::NoFocus);
    }

    void setText(QLabel* label)
    {
        setWidget(label);
        // The box's own background shows behind the text.
        label->setAutoFillBackground(false);
    }

    void setWrapAsked(bool asked)
    {
        m_wrapAsked = asked;
        label()->setWordWrap(asked);
    }

    bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->heightForWidth(width - frame) + frame : QScrollArea::heightForWidth(width);
    }
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        if (!widget())
            return QScrollArea::sizeHint();
        QSize hint = widget()->sizeHint();
        // Wrapped for want of room, the text still asks for its line.
        if (wrapsForRoom())
            hint.setWidth(m_lineWidth);
        return hint + QSize(frame, frame);
    }
    QSize minimumSizeHint() const override
    {
        QSize least = QScrollArea::minimumSizeHint();
        // A line that may wrap when it must is no narrowest width.
        if (widget() && (m_wrapAsked || label()->wordWrap()))
            least.setWidth(qMax(least.width(), widget()->minimumSizeHint().width() + 2 * frameWidth()));
        return least;
    }

protected:
    bool viewportEvent(QEvent* event) override
    {
        // The text changed on a box that shows (a sync message in turn): the
        // box's layout asks this area again.
        if (event->type() == QEvent::LayoutRequest) {
            fitLine();
            updateGeometry();
            placeScrollBar();
        }
        return QScrollArea::viewportEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        fitLine();
        placeScrollBar();
        QScrollArea::resizeEvent(event);
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
    bool wrapsForRoom() const { return !m_wrapAsked && label()->wordWrap(); }

    // Wraps a text kept on one line when the line is wider than the area,
    // and takes the wrap off again when the area grows wide enough.
    void fitLine()
    {
        QLabel* text = label();
        if (m_wrapAsked || !text)
            return;
        // The line's width is measured on the text as one line: again when
        // the text or its font changed while it wrapped.
        if (text->wordWrap() && (text->text() != m_lineText || text->font() != m_lineFont))
            text->setWordWrap(false);
        if (!text->wordWrap()) {
            m_lineWidth = text->sizeHint().width();
            m_lineText = text->text();
            m_lineFont = text->font();
        }
        const bool wrap = m_lineWidth > viewport()->width();
        if (wrap == text->wordWrap())
            return;
        text->setWordWrap(wrap);
        // The text takes another number of lines: the box fits itself to
        // them once the layout is done.
        if (TovDialog* box = dialog())
            QTimer::singleShot(0, box, &TovDialog::on_timer_adjustSizeV2);
    }
    TovDialog* dialog() const
    {
        QWidget* widget = parentWidget();
        while (widget && !qobject_cast<TovDialog*>(widget))
            widget = widget->parentWidget();
        return static_cast<TovDialog*>(widget);
    }

    // A scroll bar only where the text needs more height than the area has
    // at its own width. Left to itself, a scroll bar shown while the box
    // was still narrower would stay, its text narrowed by it.
    void placeScrollBar()
    {
        const int needed = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
        setVerticalScrollBarPolicy(needed <= height() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    }

    bool m_wrapAsked = false;
    // The text's width as one line, measured while it was one line.
    int m_lineWidth = 0;
    QString m_lineText;
    QFont m_lineFont;
};

} // namespace

TovMessageBox::TovMessageBox(int kind, const QString& text, const QString& title,
                             QDialogButtonBox::StandardButtons buttons,
                             QDialogButtonBox::StandardButton defaultButton, bool wordWrap, QWidget* parent)
    : TovDialog(parent, Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint)
{
    buildForm();
    setIcon(kind);
    m_textLabel->setText(text);
    m_buttonBox->setStandardButtons(buttons);
    const QList<QAbstractButton*> all = m_buttonBox->buttons();
    for (QAbstractButton* button : all)
        set_standardButtonText(m_buttonBox->standardButton(button));
    m_buttonBox->layout()->setSpacing(30);
    QString caption = title;
    if (caption.isEmpty() && Vok::settings())
        caption = Vok::settings()->appName();
    helper()->setWindowTitle(caption);
    static_cast<TextArea*>(m_textArea)->setWrapAsked(wordWrap);
    // The label lies in its scroll area, whose layout hears nothing of it:
    // a wrapped text asks for its height at the width it gets.
    m_textArea->updateGeometry();
    adjustSizeLater();
    QPushButton* answer = m_buttonBox->button(defaultButton);
    if (answer) {
        answer->setFocus();
        answer->setFocusPolicy(Qt::NoFocus);
    }
    setDefaultAnswer(answer);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &TovMessageBox::on_btnbox_clicked);
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &TovMessageBox::copyWithoutBreaks);
}

TovMessageBox::~TovMessageBox() = default;

void TovMessageBox::buildForm()
{
    if (objectName().isEmpty() || objectName() == QLatin1String("TovDialog"))
        setObjectName(QStringLiteral("TovMessageBoxClass"));
    resize(448, 138);
    setMinimumSize(330, 0);

    m_outerLayout = new QVBoxLayout(this);
    m_outerLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_outerLayout->setSpacing(6);
    m_outerLayout->setContentsMargins(11, 11, 11, 11);
    QFrame* frame = makeFrame(this, "frame");
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setObjectName(QStringLiteral("verticalLayout"));

    QFrame* content = makeFrame(frame, "TovMsgBoxFrame");
    auto* contentLayout = new QHBoxLayout(content);
    contentLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_contentLayout = contentLayout;
    m_iconLabel = new QLabel(content);
    m_iconLabel->setObjectName(QStringLiteral("label_icon"));
    m_iconLabel->setMinimumSize(50, 50);
    m_iconLabel->setMaximumHeight(50);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_textLabel = new QLabel(content);
    m_textLabel->setObjectName(QStringLiteral("TovTextLabel"));
    m_textLabel->setOpenExternalLinks(true);
    // Selected and its links opened with the mouse; the keys stay the
    // box's: a text that took the keyboard would take Return for a link
    // while it has a selection (a path selected to copy it), and Return
    // would no longer answer the box.
    m_textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    m_textLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* textArea = new TextArea(content);
    textArea->setText(m_textLabel);
    m_textArea = textArea;
    contentLayout->addWidget(m_iconLabel, 0, Qt::AlignTop);
    contentLayout->addWidget(textArea, 1);

    QFrame* bottom = makeFrame(frame, "TovMsgBoxBottomFrame");
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    m_buttonBox = new QDialogButtonBox(bottom);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setCenterButtons(false);
    bottomLayout->addWidget(m_buttonBox);

    frameLayout->addWidget(content, 1);
    frameLayout->addWidget(bottom);
    m_outerLayout->addWidget(frame);
}

QString TovMessageBox::iconFile(int kind)
{
    switch (kind) {
    case Alert: return QStringLiteral("/msg_alert.png");
    case Info: return QStringLiteral("/msg_info.png");
    case Question: return QStringLiteral("/msg_question.png");
    default: return QString();
    }
}

QString TovMessageBox::wrappablePath(const QString& path)
{
    // Between whole characters only: a letter and its accents, or a
    // surrogate pair, stay together.
    QString shown;
    shown.reserve(path.size() * 2);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, path);
    int from = 0;
    for (int to = characters.toNextBoundary(); to > from; to = characters.toNextBoundary()) {
        if (from > 0)
            shown += PathBreak;
        shown += path.midRef(from, to - from);
        from = to;
    }
    return shown;
}

void TovMessageBox::copyWithoutBreaks(QClipboard::Mode mode)
{
    // Only what was copied from this box's text, and once: the copy put
    // back changes the clipboard again, now without a break. The clipboard
    // is read only while the text has a selection, so a box left alone
    // never asks another program for its copy.
    if (!m_textLabel->hasSelectedText())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString copied = clipboard->text(mode);
    if (copied.contains(PathBreak) && copied == m_textLabel->selectedText())
        clipboard->setText(QString(copied).remove(PathBreak), mode);
}

void TovMessageBox::setIcon(int kind)
{
    if (kind == NoIcon) {
        m_iconLabel->hide();
        return;
    }
    const QString file = iconFile(kind);
    if (file.isEmpty()) {
        writeDebugFailure("tovmessagebox", __LINE__, "TovMessageBox::TovMessageBox");
        m_iconLabel->hide();
        return;
    }
    // Through QIcon the picture's "@2x" twin is used on high-density screens.
    const QIcon icon(TovSkin::skinDir() + file);
    m_iconLabel->setPixmap(icon.pixmap(QSize(40, 40)));
}

void TovMessageBox::set_standardButtonText(QDialogButtonBox::StandardButton which)
{
    QPushButton* button = m_buttonBox->button(which);
    if (!button)
        return;
    for (const ButtonText& entry : ButtonTexts) {
        if (entry.button != which)
            continue;
        button->setText(QCoreApplication::translate("QDialogButtonBox2222", entry.text));
        if (entry.objectName)
            button->setObjectName(QLatin1String(entry.objectName));
        break;
    }
    // Return is the dialog's to answer, not the focused button's.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    Vok::repolish(button);
}

QPushButton* TovMessageBox::defaultButton() const
{
    return defaultAnswer();
}

void TovMessageBox::setInformativeText(const QString& text)
{
    m_textLabel->setText(text);
    // Also while the box is hidden, when the label tells no one.
    m_textArea->updateGeometry();
}

int TovMessageBox::execResult()
{
    execLoop();
    return result;
}

void TovMessageBox::on_btnbox_clicked(QAbstractButton* button)
{
    result = m_buttonBox->standardButton(button);
    if (result == QDialogButtonBox::NoButton && m_buttonBox->buttonRole(button) == QDialogButtonBox::YesRole)
        result = QDialogButtonBox::Yes;
    accept();
    setProperty("notified", true);
    const QPointer<TovMessageBox> self(this);
    emit clicked(result);
    if (self)
        freeIfAnswered();
}

void TovMessageBox::closeEvent(QCloseEvent* event)
{
    const QPointer<TovMessageBox> self(this);
    if (!property("notified").toBool()) {
        setProperty("notified", true);
        result = QDialogButtonBox::Close;
        emit clicked(QDialogButtonBox::Close);
    }
    if (!self)
        return;
    TovDialog::closeEvent(event);
    freeIfAnswered();
}

void TovMessageBox::freeIfAnswered()
{
    // Nobody keeps a notice: fifty sync errors answered leave no box.
    if (m_freeWhenAnswered && property("notified").toBool())
        deleteLater();
}

TovMessageBox* TovMessageBox::showHeapBox(TovMessageBox* box)
{
    box->m_freeWhenAnswered = true;
    box->setProperty("notified", false);
    box->showDialog();
    return box;
}

TovMessageBox* TovMessageBox::notice(const QString& text, const QString& title, bool wordWrap)
{
    return showHeapBox(new TovMessageBox(NoIcon, text, title, QDialogButtonBox::NoButton,
                                         QDialogButtonBox::NoButton, wordWrap));
}

TovMessageBox* TovMessageBox::information(const QString& text, const QString& title, bool wordWrap)
{
    return showHeapBox(new TovMessageBox(Info, text, title, QDialogButtonBox::Ok, QDialogButtonBox::Ok,
                                         wordWrap));
}

TovMessageBox* TovMessageBox::warning(const QString& text, const QString& title, bool wordWrap)
{
    return showHeapBox(new TovMessageBox(Alert, text, title, QDialogButtonBox::Ok, QDialogButtonBox::Ok,
                                         wordWrap));
}

TovMessageBox* TovMessageBox::question(const QString& text, const QString& title,
                                       QDialogButtonBox::StandardButtons buttons,
                                       QDialogButtonBox::StandardButton defaultButton, bool wordWrap)
{
    return showHeapBox(new TovMessageBox(Question, text, title, buttons, defaultButton, wordWrap));
}

int TovMessageBox::create(const QString& text, const QString& title, int height,
                          QDialogButtonBox::StandardButtons buttons,
                          QDialogButtonBox::StandardButton defaultButton, bool wordWrap)
{
    TovMessageBox box(Question, text, title, buttons, defaultButton, wordWrap);
    box.setObjectName(QStringLiteral("msgDialog"));
    box.setFixedDialogSize(QSize(box.width(), height));
    box.execLoop();
    return box.result;
}
