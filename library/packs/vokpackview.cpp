/*
 * Shows one pack list in a flat tree view and turns a click on a row into enterPack with the
 * pack's id. The model is created by the first start(), and later calls only switch its mode. The
 * style setters pass their values to static functions of the delegate.
 */
#include "vokpackview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeView>

#include "vokchangebooksheetdelegate.h"
#include "vokpackmodel.h"

VokPackView::VokPackView(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("VokPackView"));
    setFrameShape(QFrame::NoFrame);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("packTree"));
    m_tree->setItemDelegate(new VokChangeBookSheetDelegate(m_tree));
    m_tree->setMouseTracking(true);
    m_tree->setRootIsDecorated(false);
    m_tree->header()->hide();
    m_tree->header()->setStretchLastSection(false);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setFocusPolicy(Qt::StrongFocus);
    m_tree->setIndentation(0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    connect(m_tree, &QTreeView::clicked, this, &VokPackView::onOpenPack);
    connect(m_tree, &QTreeView::expanded, this, &VokPackView::onNodeExpanded);
    connect(m_tree, &QTreeView::collapsed, this, &VokPackView::onNodeExpanded);
}

// The signals are connected before setMode(), because that call may load the packs and its
// countChanged must already reach the owner.
void VokPackView::start(int mode)
{
    if (!m_model) {
        m_model = new VokPackModel(this);
        m_tree->setModel(m_model);
        connect(m_model, &QAbstractItemModel::modelReset, this, &VokPackView::onRefreshRoot);
        connect(m_model, &VokPackModel::countChanged, this, &VokPackView::countChanged);
    }
    // Needs the model in place: the header has no section 0 until a model supplies a column.
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_model->setMode(mode);
    onRefreshRoot();
}

void VokPackView::onOpenPack(const QModelIndex& index)
{
    // packIid() answers -1 for an index it does not know, and a click before the first start()
    // gives the same, so neither opens a page.
    const int iid = m_model ? m_model->packIid(index) : -1;
    if (iid > 0)
        emit enterPack(iid);
}

void VokPackView::onNodeExpanded(const QModelIndex&)
{
    // Pack rows have no children.
}

void VokPackView::onRefreshRoot()
{
    // Pack rows have no children to expand again.
}

void VokPackView::showEvent(QShowEvent* event)
{
    // Hands the focus to the tree so that the keys work on the list as soon as the frame appears.
    m_tree->setFocus();
    QFrame::showEvent(event);
}

void VokPackView::setKbaseFontSize(const QString& size)
{
    VokChangeBookSheetDelegate::setKbaseFontPixelSize(VokChangeBookSheetDelegate::pixelsOfStyleSize(size));
}

void VokPackView::setDescFontSize(const QString& size)
{
    VokChangeBookSheetDelegate::setDescFontPixelSize(VokChangeBookSheetDelegate::pixelsOfStyleSize(size));
}

void VokPackView::setBorderLineColor(const QColor& color)
{
    VokChangeBookSheetDelegate::setSeparatorColor(color);
}

void VokPackView::setHoverColor(const QColor& color)
{
    VokChangeBookSheetDelegate::setSelectionColor(color);
}
