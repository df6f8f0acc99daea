#include "learnnotespanel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QIcon>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "tovskinitemmodel.h"
#include "vokcloudwidget.h"

namespace {

QIcon cloudIcon()
{
    return QIcon(TovSkinItemModel::instance()->skinProperty(QStringLiteral("cloud.png")));
}

} // namespace

// The panel's texts were the learn page's before it had a panel of its own:
// they keep its translation context, so the existing translations apply.
LearnNotesPanel::LearnNotesPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("notesFrame"));
    auto* notesLayout = new QVBoxLayout(this);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setIconSize(QSize(24, 24));
    auto* cloudScroller = new QScrollArea(m_tabs);
    cloudScroller->setObjectName(QStringLiteral("cloudScroller"));
    cloudScroller->setFrameShape(QFrame::NoFrame);
    cloudScroller->setWidgetResizable(true);
    // One row of words is the least the cloud shows: a card that needs the
    // height (a choice card at the largest font) may take the rest.
    cloudScroller->setMinimumHeight(VokCloudWidget::WordBoxHeight);
    m_cloud = new VokCloudWidget(cloudScroller);
    cloudScroller->setWidget(m_cloud);
    m_tabs->addTab(cloudScroller, cloudIcon(), QCoreApplication::translate("LearnSheet", "cloud"));
    m_multiSelectBox = new QCheckBox(QCoreApplication::translate("LearnSheet", "Multi-select mode"), m_tabs);
    m_multiSelectBox->setObjectName(QStringLiteral("multiSelect"));
    m_tabs->setCornerWidget(m_multiSelectBox, Qt::TopRightCorner);
    notesLayout->addWidget(m_tabs);
}

void LearnNotesPanel::setTabsVisible(bool visible)
{
    m_tabs->setVisible(visible);
}

void LearnNotesPanel::updateSkinIcon()
{
    m_tabs->setTabIcon(0, cloudIcon());
}
