#include "tovmessagebox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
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

QFrame* makeFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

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
    m_textLabel->setWordWrap(wordWrap);
    adjustSizeLater();
    if (QPushButton* button = m_buttonBox->button(defaultButton)) {
        button->setFocus();
        button->setFocusPolicy(Qt::NoFocus);
        m_defaultButton = button;
    }
    markDefaultButton();
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &TovMessageBox::on_btnbox_clicked);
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
    m_textLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_textLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    contentLayout->addWidget(m_iconLabel, 0, Qt::AlignTop);
    contentLayout->addWidget(m_textLabel, 1);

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
    // A button taken out of the box again answers nothing.
    if (!m_defaultButton || m_buttonBox->buttonRole(m_defaultButton) == QDialogButtonBox::InvalidRole)
        return nullptr;
    return m_defaultButton;
}

void TovMessageBox::markDefaultButton()
{
    // Buttons a caller added after the box was made are told too, so that
    // only the default one is drawn as the main answer.
    const QPushButton* answer = defaultButton();
    const QList<QAbstractButton*> buttons = m_buttonBox->buttons();
    for (QAbstractButton* button : buttons) {
        const bool isDefault = button == answer;
        const QVariant old = button->property("defaultAnswer");
        if (old.isValid() && old.toBool() == isDefault)
            continue;
        button->setProperty("defaultAnswer", isDefault);
        Vok::repolish(button);
    }
}

bool TovMessageBox::isAnswerKey(const QKeyEvent* key) const
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
}

bool TovMessageBox::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        markDefaultButton();
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        QPushButton* answer = defaultButton();
        if (!answer || !answer->isEnabled() || !isAnswerKey(key))
            break;
        // Taken before the shortcuts of the page under the box see it. A key
        // held down from that page repeats into the box: only a fresh press
        // answers.
        event->accept();
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
            answer->click();
        return true;
    }
    default:
        break;
    }
    return TovDialog::event(event);
}

void TovMessageBox::setInformativeText(const QString& text)
{
    m_textLabel->setText(text);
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
