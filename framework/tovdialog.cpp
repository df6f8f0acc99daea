#include "tovdialog.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "tovinputhold.h"
#include "tovmainwindow.h"
#include "tovskinitemmodel.h"
#include "tovtitlebar.h"
#include "tovtitlebarwidget.h"
#include "tovwidget.h"
#include "tovwidgethelper.h"
#include "tovwidgetposmanager.h"
#include "tovwidgetsizinghelper.h"
#include "vokdebuglog.h"
#include "voksheet.h"
#include "voksheetmanager.h"
#include "vokwidgetutils.h"

namespace {

int g_dialogRefCount = 0;

// The dialogs that stay over those shown after them, oldest first.
QList<QPointer<TovDialog>>& keptOnTopDialogs()
{
    static QList<QPointer<TovDialog>> dialogs;
    return dialogs;
}

// Whether Tab may take the keyboard to the widget: the test Qt's own walk
// through a window makes.
bool takesTabFocus(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() && widget->isVisible()
           && widget->isEnabled();
}

TovMainWindow* mainWindow()
{
    return qobject_cast<TovMainWindow*>(Vok::applicationMainWindow());
}

QWidget* dialogParent(QWidget* requested)
{
    if (TovMainWindow* main = mainWindow())
        return main->createDialogFrame();
    return requested;
}

} // namespace

TovDialog::TovDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(dialogParent(parent), flags)
{
    // Before its widgets exist: a dialog's rules may be among those held
    // back for the first page.
    TovSkinItemModel::instance()->releaseLaterRules();
    setObjectName(QStringLiteral("TovDialog"));
    windowHelper = new TovWidgetHelper(this, true, false,
                                       TovWidgetHelper::defaultWindowFlags(flags, QStringLiteral("TovDialog")));
    windowHelper->setGeometryParts(false, true, false);
    connect(windowHelper, &TovWidgetHelper::uiStateDue, this, &TovDialog::updateUiState);
    if (TovTitleBarWidget* holder = windowHelper->titleBarWidget()) {
        holder->setTargetWindow(this);
        holder->addMovableWindow(this);
    }
    sizingHelper_ = new TovWidgetSizingHelper(this, this);
    setSizingEnabled(false);
    connect(VokSheetManager::instance(), &VokSheetManager::resized, this, &TovDialog::onMainWindowResized);
    // The page under the dialog is disabled only while it is the top page:
    // one that comes up later, or is enabled again when another dialog
    // closes, would take what the user types into this one.
    m_inputHold = new TovInputHold(this, TovInputHold::Reach::Keys);
    // Hidden until shown: a dialog made ahead of its use lies in the
    // window's dialog frame and would come up, empty and unsized, with the
    // next dialog that shows the frame.
    hide();
}

TovDialog::~TovDialog()
{
    // A dialog destroyed while shown still gives the dialog frame back.
    if (property("refed").toBool())
        closeSteps();
    delete windowHelper;
    windowHelper = nullptr;
    delete sizingHelper_;
    sizingHelper_ = nullptr;
}

int TovDialog::dialogRefCount()
{
    return g_dialogRefCount;
}

QSize TovDialog::sizeHint() const
{
    QSize hint = QDialog::sizeHint();
    const TovMainWindow* main = mainWindow();
    const QWidget* central = main ? main->centralWidget() : nullptr;
    const QSize room = this->room();
    const int widest = qMin(central ? central->width() - 20 : room.width(), room.width());
    if (central && hint.width() > widest)
        hint.setWidth(widest);
    else if (hint.width() < 300)
        hint.setWidth(300);
    hint.setWidth(qMin(hint.width(), room.width()));
    if (layout() && layout()->hasHeightForWidth()) {
        // Wrapped text takes the height it needs at the width the dialog
        // gets, not at the one its content asked for: a narrower dialog
        // shows more lines. Short of height, it takes all the width it may
        // have, for fewer lines.
        hint.setHeight(layout()->totalHeightForWidth(hint.width()));
        if (hint.height() > room.height() && widest > hint.width())
            hint = QSize(widest, layout()->totalHeightForWidth(widest));
    }
    return hint.boundedTo(room);
}

QSize TovDialog::room() const
{
    // Over the main window the dialog keeps inside the page area; on its own
    // inside the screen. On a low window (a small screen, a large scale) its
    // content gives way rather than its buttons leaving the window.
    const TovMainWindow* main = mainWindow();
    const QWidget* central = main ? main->centralWidget() : nullptr;
    if (!isWindow() && central && central->isVisible())
        return central->size();
    if (isWindow())
        return Vok::roomOnScreen(this);
    return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TovDialog::centerInMainWindow()
{
    QPoint pos(100, 200);
    const TovMainWindow* main = mainWindow();
    const QWidget* central = main ? main->centralWidget() : nullptr;
    if (!central && isWindow()) {
        // No window to stand in (a program whose window is not shown yet):
        // the middle of the screen, not an offset from wherever it was.
        centerWidget(this);
        return;
    }
    if (central) {
        pos.setX((central->width() - width()) / 2);
        int y = (central->height() - height()) / 2 - 20;
        pos.setY(y < 1 ? 0 : y);
    }
    if (isWindow()) {
        const QWidget* from = parentWidget() ? parentWidget() : this;
        pos = from->mapToGlobal(pos);
    }
    move(pos);
}

void TovDialog::onMainWindowResized(const QSize& size)
{
    if (width() > size.width() || height() > size.height())
        adjustSize();
    if (isVisible())
        centerInMainWindow();
}

void TovDialog::showByPositionRules(bool keepHidden)
{
    TovWidgetPosManager* positions = TovWidgetPosManager::instance();
    const QWidget* registered = positions->mainWindow();
    if (!registered) {
        if (!keepHidden)
            show();
    } else if (registered->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        show();
    } else {
        positions->setFollowEnabled(false);
        show();
        positions->setFollowEnabled(true);
    }
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        Vok::keepOnScreen(this);
}

void TovDialog::disableTopPage()
{
    VokSheet* top = VokSheetManager::instance()->at(0);
    const TovMainWindow* main = mainWindow();
    if (!top || (main && top == main->centralWidget()))
        return;
    // A page that holds the dialog itself (a page shown as its own window)
    // stays enabled: disabling it would disable the dialog's buttons too.
    for (const QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent == top)
            return;
    }
    top->setEnabled(false);
    top->setProperty("disabled", true);
}

void TovDialog::showDialog()
{
    showDialog(false);
}

void TovDialog::showDialog(bool keepHidden)
{
    TovMainWindow* main = mainWindow();
    if (main && main->dialogFrame()) {
        if (!property("refed").toBool()) {
            setProperty("refed", true);
            ++g_dialogRefCount;
        }
        QFrame* frame = main->dialogFrame();
        frame->raise();
        frame->show();
        main->updateDlgFrame();
    }
    if (windowHelper) {
        if (layout() && windowHelper->titleBarWidget())
            layout()->setMenuBar(windowHelper->titleBarWidget());
        windowHelper->setVisibleFlag(true);
        shownOnce = true;
        // A dialog nobody sized yet takes the size its content asks for; inside
        // the main window no layout keeps it from being smaller than that.
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        else
            resize(size().expandedTo(minimumSizeHint()).boundedTo(room()));
        showByPositionRules(keepHidden);
    }
    centerInMainWindow();
    raise();
    // The field the dialog readied takes what is typed at once; without
    // one the dialog holds the keys itself, and they answer it.
    if (QWidget* control = readiedControl())
        control->setFocus(Qt::OtherFocusReason);
    else
        setFocus();
    // Its buttons may have changed since it last showed, while it was up.
    markDefaultAnswer();
    disableTopPage();
    if (!m_keptOnTop)
        raiseKeptOnTop();
}

void TovDialog::setKeptOnTop(bool kept)
{
    QList<QPointer<TovDialog>>& dialogs = keptOnTopDialogs();
    dialogs.removeAll(QPointer<TovDialog>());
    dialogs.removeAll(QPointer<TovDialog>(this));
    m_keptOnTop = kept;
    if (kept)
        dialogs << this;
}

void TovDialog::setHoldsClicks(bool holds)
{
    m_inputHold->setReach(holds ? TovInputHold::Reach::AllInput : TovInputHold::Reach::Keys);
}

void TovDialog::setDefaultAnswer(QPushButton* button)
{
    m_defaultAnswer = button;
    m_namesDefaultAnswer = true;
    markDefaultAnswer();
}

QPushButton* TovDialog::defaultAnswer() const
{
    if (!m_namesDefaultAnswer)
        return onlyShownButton();
    return m_defaultAnswer && isAncestorOf(m_defaultAnswer) ? m_defaultAnswer.data() : nullptr;
}

QPushButton* TovDialog::onlyShownButton() const
{
    // A hidden button (one kept for another state of the dialog) is no
    // choice the user has.
    QPushButton* only = nullptr;
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (!button->isVisibleTo(this))
            continue;
        if (only)
            return nullptr;
        only = button;
    }
    return only;
}

QWidget* TovDialog::readiedControl() const
{
    QWidget* control = focusWidget();
    if (!control || control == this || !isAncestorOf(control) || !takesTabFocus(control))
        return nullptr;
    return control;
}

bool TovDialog::focusNextPrevChild(bool next)
{
    // A dialog going away lets the keyboard go on through the window.
    if (!isVisible())
        return QDialog::focusNextPrevChild(next);
    QList<QWidget*> controls;
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && takesTabFocus(widget))
            controls << widget;
    }
    // Nothing to go to (the control that had the keyboard was hidden or
    // disabled): the dialog holds it itself.
    if (controls.isEmpty()) {
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    int at = -1;
    for (QWidget* focus = QApplication::focusWidget(); focus && focus != this && at < 0; focus = focus->parentWidget())
        at = controls.indexOf(focus);
    const int count = controls.size();
    const int to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    controls.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TovDialog::markDefaultAnswer()
{
    // Buttons a caller added after the default was named are told too, so
    // that only the default one is drawn as the main answer.
    const QPushButton* answer = defaultAnswer();
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        const bool isDefault = button == answer;
        const QVariant old = button->property("defaultAnswer");
        if (old.isValid() && old.toBool() == isDefault)
            continue;
        button->setProperty("defaultAnswer", isDefault);
        Vok::repolish(button);
    }
}

bool TovDialog::answerKey(QKeyEvent* key)
{
    QPushButton* answer = defaultAnswer();
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool answering = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    if (!answer || !answer->isEnabled() || modifiers != Qt::NoModifier || !answering)
        return false;
    // Taken before the shortcuts of the page under the dialog see it.
    key->accept();
    if (key->type() == QEvent::KeyPress && !key->isAutoRepeat())
        answer->click();
    return true;
}

void TovDialog::raiseKeptOnTop()
{
    // A dialog shown later (the learn finished dialog after the page's
    // answers failed to save) would hide the one the user must answer.
    const QList<QPointer<TovDialog>> dialogs = keptOnTopDialogs();
    for (const QPointer<TovDialog>& dialog : dialogs) {
        if (!dialog || dialog == this || !dialog->isVisible())
            continue;
        dialog->raise();
        if (dialog->isWindow())
            dialog->activateWindow();
        dialog->setFocus();
    }
}

void TovDialog::releaseAndAdjust()
{
    showDialog();
    adjustSizeLater();
}

int TovDialog::execLoop()
{
    showDialog();
    // Rounds of at most 500 ms; hiding the dialog ends the round at once.
    while (isVisible()) {
        QEventLoop loop;
        m_waitLoop = &loop;
        bool roundOver = false;
        QTimer::singleShot(WaitRoundMs, &loop, [&loop, &roundOver] {
            roundOver = true;
            loop.quit();
        });
        loop.exec();
        m_waitLoop = nullptr;
        // Neither the round's end nor an answer ended the wait: the program
        // quits (a quit ends every running loop, and each new one returns at
        // once until the program's own loop has ended). The dialog is
        // answered as its close answers it, so that the quit goes on.
        if (!roundOver && isVisible())
            break;
    }
    close();
    return 0;
}

void TovDialog::adjustSizeLater()
{
    QCoreApplication::processEvents();
    adjustSize();
    QTimer::singleShot(10, this, &TovDialog::on_timer_adjustSizeV2);
}

void TovDialog::on_timer_adjustSizeV2()
{
    adjustSize();
    // A dialog whose size changed is centred again.
    if (isVisible())
        centerInMainWindow();
}

void TovDialog::setSizingEnabled(bool enabled)
{
    if (!windowHelper) {
        writeDebugFailure("tovdialog", __LINE__, "TovDialog::setSizingEnabled");
        return;
    }
    setSizeGripEnabled(enabled);
    sizingHelper_->setEnabled(enabled);
}

void TovDialog::setFixedDialogSize(const QSize& size)
{
    setSizingEnabled(false);
    fixedSize = size;
    const QSize extra = frameGeometry().size() - geometry().size();
    setFixedSize(size - extra);
}

QToolButton* TovDialog::closeButton() const
{
    if (!windowHelper || !windowHelper->titleBarWidget())
        return nullptr;
    return windowHelper->titleBarWidget()->titleBar()->closeButton();
}

void TovDialog::setCloseButtonEnabled(bool enabled)
{
    if (QToolButton* button = closeButton()) {
        button->setVisible(enabled);
        button->setEnabled(enabled);
    }
}

void TovDialog::setCloseButtonVisible(bool visible)
{
    if (windowHelper && windowHelper->titleBarWidget())
        windowHelper->titleBarWidget()->titleBar()->setCloseButtonVisible(visible);
}

void TovDialog::setButtonsEnabled(bool enabled)
{
    // The title bar's button, not the content's: a dialog that only its own
    // buttons may answer (the old database's notice, a download under way)
    // offers no close, and Escape, which clicks that button, answers nothing.
    setCloseButtonEnabled(enabled);
}

void TovDialog::setActivationSource(QWidget* source)
{
    if (activationSource_)
        activationSource_->removeEventFilter(this);
    activationSource_ = source;
    if (source)
        source->installEventFilter(this);
}

QString TovDialog::contentMargin() const
{
    return TovWidget::formatMargins(marginRect);
}

void TovDialog::setContentMargin(const QString& text)
{
    if (text.isEmpty() || text == contentMargin())
        return;
    QRect margins;
    if (!TovWidget::parseMargins(text, &margins) || !layout())
        return;
    marginRect = margins;
    layout()->setContentsMargins(marginRect.left(), marginRect.top(), marginRect.right(),
                                 marginRect.bottom());
}

bool TovDialog::winEvent(TovWindowMessage* message, long* result)
{
    return windowHelper ? windowHelper->handleWinEvent(message, result) : false;
}

void TovDialog::done(int result)
{
    if (windowHelper)
        windowHelper->saveGeometry(true, true, true, false);
    QDialog::done(result);
}

void TovDialog::updateUiState()
{
}

void TovDialog::on_timer_exec()
{
    setWindowModality(Qt::WindowModal);
    if (!shownOnce && windowHelper) {
        windowHelper->restoreGeometry(true, true, true);
        shownOnce = true;
    }
    centerWidget(this);
    if (activationSource_)
        activationSource_->close();
}

void TovDialog::closeSteps()
{
    if (windowHelper)
        windowHelper->saveGeometry(true, true, true, false);
    TovMainWindow* main = mainWindow();
    // Only a dialog that counted itself gives its count back; execLoop's
    // extra close() must not take the frame away from another open dialog.
    if (main && property("refed").toBool()) {
        setProperty("refed", false);
        if (g_dialogRefCount > 0)
            --g_dialogRefCount;
        if (g_dialogRefCount == 0 && main->dialogFrame()) {
            main->dialogFrame()->lower();
            main->dialogFrame()->hide();
        }
    }
    VokSheetManager* sheets = VokSheetManager::instance();
    for (int i = 0; i < sheets->count(); ++i) {
        VokSheet* sheet = sheets->at(i);
        if (sheet->property("disabled").toBool()) {
            sheet->setProperty("disabled", false);
            sheet->setEnabled(true);
            break;
        }
    }
    // The page can take the keyboard again.
    m_inputHold->giveFocusBack();
}

bool TovDialog::event(QEvent* event)
{
    switch (static_cast<int>(event->type())) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (sizingHelper_)
            sizingHelper_->filterMouseEvent(event);
        return QWidget::event(event);
    case QEvent::Show:
        markDefaultAnswer();
        return QDialog::event(event);
    case QEvent::ShortcutOverride:
        if (answerKey(static_cast<QKeyEvent*>(event)))
            return true;
        return QDialog::event(event);
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (answerKey(key))
            return true;
        const bool tabbing = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (tabbing && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // The dialog itself holds the keyboard: Tab takes it to the
            // dialog's controls.
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        } else if (key->key() == Qt::Key_Escape) {
            if (QToolButton* button = closeButton())
                button->click();
        } else if (key->key() == Qt::Key_Return) {
            const QList<QPushButton*> buttons = findChildren<QPushButton*>();
            if (buttons.size() == 1)
                buttons.first()->click();
        }
        event->accept();
        return true;
    }
    case QEvent::KeyRelease:
        event->accept();
        return true;
    case QEvent::Hide:
        if (m_waitLoop)
            m_waitLoop->quit();
        return QDialog::event(event);
    case QEvent::Close:
        closeSteps();
        return QWidget::event(event);
    case QEvent::ActivationChange:
    case QEvent::WindowStateChange:
        if (windowHelper)
            windowHelper->handleWindowEvent(event);
        return QWidget::event(event);
    case QEvent::WindowTitleChange:
        // The dialog draws its own title bar: a title set on the dialog
        // itself shows there too, not only on a desktop frame it never has.
        if (windowHelper && windowHelper->titleBarWidget())
            windowHelper->titleBarWidget()->setTitle(windowTitle());
        return QDialog::event(event);
    case TovWidget::MaskSizeInvalid:
        update();
        return QWidget::event(event);
    case TovWidget::ShowAsWindow:
        showDialog();
        return QWidget::event(event);
    default:
        return QDialog::event(event);
    }
}

bool TovDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (activationSource_ && watched == activationSource_ && event->type() == QEvent::WindowActivate) {
        QApplication::setActiveWindow(this);
        qDebug("TovDialog setActiveWindow--------\n");
    }
    return QDialog::eventFilter(watched, event);
}
