/*
 * Builds a page as a vertical layout of optional top bar, centre and optional tool bar, and
 * reports its show and hide events to the page stack. The two bars are made late, so the setters
 * store their values in members and also pass them to a widget that already exists; the make
 * methods read the stored values. Closing runs from the back button through closeSheet to
 * userHide, which marks the page before hiding it. The stack manager reads that mark to tell a
 * closed page from one that is merely covered.
 */
#include "voksheet.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include "tovmessagebox.h"
#include "tovscaleimageframe.h"
#include "voksheetmanager.h"
#include "vokwidgetutils.h"

namespace {

// The page title gives way to the back and home buttons: on a narrow page or
// with a long title (a book's name in it) it is elided, never the buttons.
class SheetTitle : public QLabel
{
public:
    explicit SheetTitle(QWidget* parent)
        : QLabel(parent)
    {
        // An explicit minimum replaces the label's own minimum, which is the width of its text;
        // without it the layout could not shrink the title.
        setMinimumWidth(1);
    }

    void setFullText(const QString& text)
    {
        m_fullText = text;
        // The size hint follows the full text, which the label itself does not know, so the layout
        // has to be told that it changed.
        updateGeometry();
        elide();
    }
    QString fullText() const { return m_fullText; }

    // Asks for the width of the full text, not of the shown one. A title once cut would otherwise
    // ask only for its shortened width and not grow back when the page widens.
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        return QSize(fontMetrics().horizontalAdvance(m_fullText) + margins.left() + margins.right() + 2,
                     QLabel::sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Setting the text during a resize does not start a chain of width changes, because the
        // width hint depends on the full text alone.
        elide();
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            elide();
    }
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        elide();
    }

private:
    void elide()
    {
        // A hidden title (most pages hide their top bar) is measured when it
        // shows: measuring it earlier, before the skin gave it its font or
        // at each of its font changes, only loads and shapes fonts.
        if (!isVisible()) {
            setText(m_fullText);
            return;
        }
        const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, contentsRect().width());
        setText(shown);
        // The tool tip gives the full title only while it is cut, and is cleared once it fits
        // again.
        setToolTip(shown == m_fullText ? QString() : m_fullText);
    }

    QString m_fullText;
};

} // namespace

VokSheet::VokSheet(QWidget* parent)
    : VokSheet(parent, nullptr)
{
}

// The centre is nested: the container holds a grid, the grid holds centerFrame, and that stacks an
// image frame, centerMain and a footer. Page content goes into centerMain, which takes the free
// height.
VokSheet::VokSheet(QWidget* parent, QToolBar* ownToolBar)
    : QFrame(parent)
    , m_backText(QCoreApplication::translate("VokSheet", "Back"))
{
    setObjectName(QStringLiteral("VokSheet"));
    pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    QFrame* container = Vok::namedFrame(this, "centerFrameContainer");
    container->setFrameStyle(0);
    m_centerContainer = container;
    centerGrid = new QGridLayout(container);
    centerGrid->setContentsMargins(0, 0, 0, 0);
    centerGrid->setHorizontalSpacing(0);
    centerGrid->setVerticalSpacing(0);
    centerFrame = Vok::namedFrame(container, "centerFrame");
    centerGrid->addWidget(centerFrame, 0, 0, 1, 1);

    auto* centerLayout = new QVBoxLayout(centerFrame);
    centerLayout->setContentsMargins(0, 0, 0, 0);
    centerLayout->setSpacing(0);
    centerLayout->addWidget(new TovScaleImageFrame(centerFrame));
    m_centerMain = Vok::namedFrame(centerFrame, "centerMain");
    auto* mainLayout = new QVBoxLayout(m_centerMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    centerLayout->addWidget(m_centerMain, 1);
    centerLayout->addWidget(Vok::namedFrame(centerFrame, "centerFooter"));

    pageLayout->addWidget(container, 1);
    if (ownToolBar) {
        // With this set, makeToolBar returns at once and the handed-over bar stays the page's only
        // one. The page becomes its parent and so deletes it.
        m_toolBar = ownToolBar;
        m_toolBar->setParent(this);
        m_toolBar->setObjectName(QStringLiteral("toolbar"));
        pageLayout->addWidget(m_toolBar);
    }

    m_fixedBackText = true;
    VokSheetManager* manager = VokSheetManager::instance();
    // Connected in the constructor, so even the first show of a page reaches the stack.
    connect(this, &VokSheet::signalShowEvent, manager, &VokSheetManager::slotShowEvent);
    connect(this, &VokSheet::signalHideEvent, manager, &VokSheetManager::slotHideEvent);
}

VokSheet::~VokSheet()
{
    // The widgets of the page are deleted after the page's own parts: one
    // that loses the focus or its contents then must not reach the page
    // (its slots would run on what is already gone).
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

// Does nothing once the bar exists. The title, texts and visibility set before this call are taken
// from the members here.
void VokSheet::makeTopBar()
{
    if (m_topBar)
        return;
    m_topBar = Vok::namedFrame(this, "topbar");
    auto* topLayout = new QHBoxLayout(m_topBar);
    topLayout->setContentsMargins(2, 0, 2, 0);
    QFrame* left = Vok::namedFrame(m_topBar, "topbarLeft");
    left->setContentsMargins(0, 0, 0, 0);
    auto* leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_backButton = new QPushButton(m_backText, left);
    m_backButton->setObjectName(QStringLiteral("back"));
    m_backButton->setFocusPolicy(Qt::NoFocus);
    m_backButton->setToolTip(m_backToolTip);
    if (!m_backShown)
        m_backButton->hide();
    connect(m_backButton, &QPushButton::clicked, this, &VokSheet::slotBackButtonClicked);
    leftLayout->addWidget(m_backButton);
    leftLayout->addStretch();

    auto* title = new SheetTitle(m_topBar);
    title->setObjectName(QStringLiteral("title"));
    title->setFullText(m_title);
    m_titleLabel = title;

    QFrame* right = Vok::namedFrame(m_topBar, "topbarRight");
    right->setContentsMargins(0, 0, 0, 0);
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addStretch();
    m_homeButton = new QPushButton(QCoreApplication::translate("VokSheet", "Home"), right);
    m_homeButton->setObjectName(QStringLiteral("home"));
    m_homeButton->setFocusPolicy(Qt::NoFocus);
    if (!m_homeShown)
        m_homeButton->hide();
    connect(m_homeButton, &QPushButton::clicked, this, &VokSheet::slotHomeButtonClicked);
    rightLayout->addWidget(m_homeButton);

    // The buttons keep their room; the title gives way.
    left->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    right->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    topLayout->addWidget(left);
    topLayout->addStretch();
    topLayout->addWidget(m_titleLabel);
    topLayout->addStretch();
    topLayout->addWidget(right);

    // The bar can be made through a getter while it is meant to stay hidden.
    if (!m_topBarShown)
        m_topBar->hide();
    pageLayout->insertWidget(0, m_topBar);
}

void VokSheet::makeToolBar()
{
    if (m_toolBar)
        return;
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    if (!m_toolBarShown)
        m_toolBar->hide();
    // Under the centre, above whatever a page adds below.
    pageLayout->insertWidget(pageLayout->indexOf(centre()) + 1, m_toolBar);
}

// The widget that stands for the centre in pageLayout. Once the scroll area holds the container,
// indexOf would give -1 for the container, and makeToolBar would insert the tool bar at index 0,
// above everything.
QWidget* VokSheet::centre() const
{
    return m_centerScroll ? static_cast<QWidget*>(m_centerScroll) : static_cast<QWidget*>(m_centerContainer);
}

bool VokSheet::event(QEvent* event)
{
    // Made before the page's own polish, so they are polished with it.
    if (event->type() == QEvent::Polish) {
        if (m_topBarShown)
            makeTopBar();
        if (m_toolBarShown)
            makeToolBar();
    }
    return QFrame::event(event);
}

// This getter and the three below make their bar on first use, so they do not return null but may
// change the layout of a const page. A bar that is set to be hidden is made hidden.
QPushButton* VokSheet::backButtonWidget() const
{
    const_cast<VokSheet*>(this)->makeTopBar();
    return m_backButton;
}

QPushButton* VokSheet::homeButtonWidget() const
{
    const_cast<VokSheet*>(this)->makeTopBar();
    return m_homeButton;
}

QLabel* VokSheet::titleWidget() const
{
    const_cast<VokSheet*>(this)->makeTopBar();
    return m_titleLabel;
}

QToolBar* VokSheet::toolBarWidget() const
{
    const_cast<VokSheet*>(this)->makeToolBar();
    return m_toolBar;
}

bool VokSheet::canClose()
{
    return true;
}

// VokSheetManager::popTo relies on this call taking the page off the stack; an override that
// leaves the page there ends the unwinding.
void VokSheet::closeSheet()
{
    userHide();
}

void VokSheet::userHide()
{
    // Must come before hide(): the hide event runs inside that call, and the manager reads the
    // property there. Without it the page would count as covered and stay on the stack. By the
    // time goBack is emitted, the manager has already shown the previous page.
    setProperty("user_hide", true);
    hide();
    emit goBack(this);
}

void VokSheet::setTitle(const QString& title)
{
    m_title = title;
    // The cast holds because makeTopBar alone sets this pointer, and to a SheetTitle.
    if (m_titleLabel)
        static_cast<SheetTitle*>(m_titleLabel)->setFullText(title);
}

QString VokSheet::title() const
{
    return m_title;
}

void VokSheet::setBackButtonText(const QString& text)
{
    m_backText = text;
    if (m_backButton)
        m_backButton->setText(text);
}

void VokSheet::setBackButtonToolTip(const QString& toolTip)
{
    m_backToolTip = toolTip;
    if (m_backButton)
        m_backButton->setToolTip(toolTip);
}

void VokSheet::setBackButtonVisible(bool visible)
{
    m_backShown = visible;
    if (m_backButton)
        m_backButton->setVisible(visible);
}

void VokSheet::setHomeButtonVisible(bool visible)
{
    m_homeShown = visible;
    if (m_homeButton)
        m_homeButton->setVisible(visible);
}

void VokSheet::setTopbarVisible(bool visible)
{
    // Stored before makeTopBar, which reads the flag to decide whether the new bar starts hidden.
    // Passing false does not make a bar that is not there yet. The tool bar below works the same
    // way.
    m_topBarShown = visible;
    if (visible)
        makeTopBar();
    if (m_topBar)
        m_topBar->setVisible(visible);
}

void VokSheet::setToolbarVisible(bool visible)
{
    m_toolBarShown = visible;
    if (visible)
        makeToolBar();
    if (m_toolBar)
        m_toolBar->setVisible(visible);
}

QAction* VokSheet::addToolbarWidget(QWidget* widget)
{
    return toolBarWidget()->addWidget(widget);
}

QAction* VokSheet::addToolbarAction(const QString& text, const QString& objectName, bool checkable)
{
    return Vok::addToolBarAction(toolBarWidget(), text, objectName, QString(), QVariant(), checkable, false);
}

void VokSheet::addToolbarSpacer(bool expanding)
{
    QToolBar* bar = toolBarWidget();
    if (expanding) {
        // The blank takes the free width and so pushes whatever is added after it to the far end.
        auto* blank = new QWidget(bar);
        blank->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addWidget(blank);
        return;
    }
    QFrame* separator = Vok::namedFrame(bar, "toolbarSpacer");
    separator->setFrameShape(QFrame::NoFrame);
    bar->addWidget(separator);
}

void VokSheet::addCenterWidget(QWidget* widget)
{
    m_centerMain->layout()->addWidget(widget);
}

QWidget* VokSheet::centerParent() const
{
    return m_centerMain;
}

void VokSheet::addLayout(QLayout* child)
{
    // The cast relies on the constructor giving centerMain a QVBoxLayout.
    static_cast<QVBoxLayout*>(m_centerMain->layout())->addLayout(child);
}

// Without a top bar the widget goes in at index 0, and a bar made later is inserted before it. A
// second call places its widget above the first one.
void VokSheet::insertCenterWidget(QWidget* widget)
{
    // Right under the top bar, made or not.
    pageLayout->insertWidget(m_topBar ? 1 : 0, widget);
}

void VokSheet::setCenterScrollable()
{
    if (m_centerScroll)
        return;
    // Read before setWidget takes the container out of pageLayout; the scroll area then goes into
    // the same place, between the bars.
    const int at = pageLayout->indexOf(m_centerContainer);
    m_centerScroll = new QScrollArea(this);
    m_centerScroll->setObjectName(QStringLiteral("centerScroll"));
    m_centerScroll->setFrameShape(QFrame::NoFrame);
    m_centerScroll->setWidgetResizable(true);
    m_centerScroll->setWidget(m_centerContainer);
    // The page's own background shows through, as it did without the scroll
    // area (setWidget makes the content fill its background).
    m_centerScroll->viewport()->setAutoFillBackground(false);
    m_centerContainer->setAutoFillBackground(false);
    pageLayout->insertWidget(at, m_centerScroll, 1);
}

// Goes through the virtual closeSheet, so a page that overrides it also decides what the back
// button does.
void VokSheet::slotBackButtonClicked()
{
    closeSheet();
}

void VokSheet::slotHomeButtonClicked()
{
    VokSheetManager* manager = VokSheetManager::instance();
    // The last index is the bottom page: with three pages on the stack, at(2) is the target and
    // the two above it are closed. A single page is already home.
    if (manager->count() > 1)
        manager->popTo(manager->at(manager->count() - 1));
}

void VokSheet::onMsgClicked(int /*button*/)
{
    // sender() is set only while a signal is being delivered, so a direct call does nothing. The
    // box is still emitting that signal, hence deleteLater instead of delete.
    if (auto* box = qobject_cast<TovMessageBox*>(sender())) {
        box->close();
        box->deleteLater();
    }
}

void VokSheet::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    emit signalShowEvent(this);
    // Cleared at each show, so that a later hide by a covering page is not taken for a close by
    // the user.
    setProperty("user_hide", false);
}

void VokSheet::hideEvent(QHideEvent* event)
{
    emit signalHideEvent(this);
    QFrame::hideEvent(event);
}
