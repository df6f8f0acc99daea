#include "voksheet.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "tovmessagebox.h"
#include "tovscaleimageframe.h"
#include "voksheetmanager.h"
#include "vokwidgetutils.h"

namespace {

QFrame* makeFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

} // namespace

VokSheet::VokSheet(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("VokSheet"));
    pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    topBar = makeFrame(this, "topbar");
    auto* topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(2, 0, 2, 0);
    QFrame* left = makeFrame(topBar, "topbarLeft");
    left->setContentsMargins(0, 0, 0, 0);
    auto* leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    backButton = new QPushButton(QCoreApplication::translate("VokSheet", "Back"), left);
    backButton->setObjectName(QStringLiteral("back"));
    backButton->setFocusPolicy(Qt::NoFocus);
    connect(backButton, &QPushButton::clicked, this, &VokSheet::slotBackButtonClicked);
    leftLayout->addWidget(backButton);
    leftLayout->addStretch();

    titleLabel = new QLabel(topBar);
    titleLabel->setObjectName(QStringLiteral("title"));

    QFrame* right = makeFrame(topBar, "topbarRight");
    right->setContentsMargins(0, 0, 0, 0);
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addStretch();
    homeButton = new QPushButton(QCoreApplication::translate("VokSheet", "Home"), right);
    homeButton->setObjectName(QStringLiteral("home"));
    homeButton->setFocusPolicy(Qt::NoFocus);
    connect(homeButton, &QPushButton::clicked, this, &VokSheet::slotHomeButtonClicked);
    rightLayout->addWidget(homeButton);

    topLayout->addWidget(left);
    topLayout->addStretch();
    topLayout->addWidget(titleLabel);
    topLayout->addStretch();
    topLayout->addWidget(right);

    QFrame* container = makeFrame(this, "centerFrameContainer");
    container->setFrameStyle(0);
    centerGrid = new QGridLayout(container);
    centerGrid->setContentsMargins(0, 0, 0, 0);
    centerGrid->setHorizontalSpacing(0);
    centerGrid->setVerticalSpacing(0);
    centerFrame = makeFrame(container, "centerFrame");
    centerGrid->addWidget(centerFrame, 0, 0, 1, 1);

    auto* centerLayout = new QVBoxLayout(centerFrame);
    centerLayout->setContentsMargins(0, 0, 0, 0);
    centerLayout->setSpacing(0);
    centerLayout->addWidget(new TovScaleImageFrame(centerFrame));
    m_centerMain = makeFrame(centerFrame, "centerMain");
    auto* mainLayout = new QVBoxLayout(m_centerMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    centerLayout->addWidget(m_centerMain, 1);
    centerLayout->addWidget(makeFrame(centerFrame, "centerFooter"));

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolbar"));

    pageLayout->addWidget(topBar);
    pageLayout->addWidget(container, 1);
    pageLayout->addWidget(toolBar);

    m_fixedBackText = true;
    VokSheetManager* manager = VokSheetManager::instance();
    connect(this, &VokSheet::signalShowEvent, manager, &VokSheetManager::slotShowEvent);
    connect(this, &VokSheet::signalHideEvent, manager, &VokSheetManager::slotHideEvent);
}

bool VokSheet::canClose()
{
    return true;
}

void VokSheet::closeSheet()
{
    userHide();
}

void VokSheet::userHide()
{
    setProperty("user_hide", true);
    hide();
    emit goBack(this);
}

void VokSheet::setTitle(const QString& title)
{
    titleLabel->setText(title);
}

QString VokSheet::title() const
{
    return titleLabel->text();
}

void VokSheet::setBackButtonText(const QString& text)
{
    backButton->setText(text);
}

void VokSheet::setBackButtonToolTip(const QString& toolTip)
{
    backButton->setToolTip(toolTip);
}

void VokSheet::setTopbarVisible(bool visible)
{
    topBar->setVisible(visible);
}

void VokSheet::setToolbarVisible(bool visible)
{
    toolBar->setVisible(visible);
}

QAction* VokSheet::addToolbarWidget(QWidget* widget)
{
    return toolBar->addWidget(widget);
}

QAction* VokSheet::addToolbarAction(const QString& text, const QString& objectName, bool checkable)
{
    return Vok::addToolBarAction(toolBar, text, objectName, QString(), QVariant(), checkable, false);
}

void VokSheet::addToolbarSpacer()
{
    QFrame* spacer = makeFrame(toolBar, "toolbarSpacer");
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
}

void VokSheet::addCenterWidget(QWidget* widget)
{
    m_centerMain->layout()->addWidget(widget);
}

void VokSheet::addLayout(QLayout* child)
{
    static_cast<QVBoxLayout*>(m_centerMain->layout())->addLayout(child);
}

void VokSheet::insertCenterWidget(QWidget* widget)
{
    pageLayout->insertWidget(1, widget);
}

void VokSheet::slotBackButtonClicked()
{
    closeSheet();
}

void VokSheet::slotHomeButtonClicked()
{
    VokSheetManager* manager = VokSheetManager::instance();
    if (manager->count() > 1)
        manager->popTo(manager->at(manager->count() - 1));
}

void VokSheet::onMsgClicked(int /*button*/)
{
    if (auto* box = qobject_cast<TovMessageBox*>(sender())) {
        box->close();
        box->deleteLater();
    }
}

void VokSheet::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    emit signalShowEvent(this);
    setProperty("user_hide", false);
}

void VokSheet::hideEvent(QHideEvent* event)
{
    emit signalHideEvent(this);
    QFrame::hideEvent(event);
}
