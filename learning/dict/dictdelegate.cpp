#include "dictdelegate.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>

#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokkbases.h"
#include "vokutils.h"

namespace {
struct RankEntry
{
    int rank;
    const char* objectName;
};

// The rank actions of a menu, in menu order.
const RankEntry RankTable[] = {
    {5, "rank_known"}, {4, "rank_finished"}, {3, "rank_almost"}, {2, ""}, {1, "rank_learning"}, {-1, "rank_ignore"},
};

const QMap<int, QString>& plainFiles()
{
    static const QMap<int, QString> files = {
        {-1, "rank_ignore.png"},     {0, "rank_remember.png"},    {1, "rank_learning.png"},
        {3, "rank_almost.png"},      {4, "rank_finished.png"},    {5, "rank_known.png"},
        {-101, "rank_unlearn.png"},  {-3, "menu_add_note.png"},   {-4, "menu_del_note.png"},
        {-5, "menu_comments.png"},   {-6, "menu_unselect_all.png"},
    };
    return files;
}

const QMap<int, QString>& colouredFiles()
{
    static const QMap<int, QString> files = {
        {-1, "rank_ignore_c.png"}, {0, "rank_remember.png"},   {1, "rank_learning_c.png"}, {3, "rank_almost_c.png"},
        {4, "rank_finished_c.png"}, {5, "rank_known_c.png"},   {-101, "rank_unlearn.png"},
    };
    return files;
}

QPixmap loadSkinPixmap(const QString& name)
{
    QString path = TovSkinItemModel::instance()->skinProperty(name);
    if (path.isEmpty())
        return QPixmap();
    if (QFileInfo(path).isRelative())
        path = Vok::applicationDir() + "/" + path;
    return QPixmap(path).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

DictDelegate::DictDelegate()
{
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::skinChanged, this, &DictDelegate::onSkinChanged);
    refreshRankPixmaps();
}

DictDelegate::~DictDelegate()
{
    qDeleteAll(m_menus);
}

void DictDelegate::loadPixmaps()
{
    m_plain.clear();
    m_coloured.clear();
    for (auto it = plainFiles().cbegin(); it != plainFiles().cend(); ++it)
        m_plain.insert(it.key(), loadSkinPixmap(it.value()));
    for (auto it = colouredFiles().cbegin(); it != colouredFiles().cend(); ++it)
        m_coloured.insert(it.key(), loadSkinPixmap(it.value()));
}

void DictDelegate::refreshRankPixmaps()
{
    if (m_coloured.isEmpty() && TovSkinItemModel::instance()->currentSkin())
        loadPixmaps();
}

void DictDelegate::onSkinChanged(TovSkin* skin)
{
    if (skin)
        loadPixmaps();
}

QPixmap DictDelegate::rankPixmap(int rank, bool coloured) const
{
    if (!coloured || rank < -1)
        return m_plain.value(rank);
    return m_coloured.value(rank);
}

QMenu* DictDelegate::menu(int kbiid) const
{
    return m_menus.value(kbiid);
}

QMenu* DictDelegate::createMenu(int kbiid)
{
    QMenu* existing = m_menus.value(kbiid);
    if (existing) {
        existing->clear();
        fillMenu(existing, kbiid);
        return existing;
    }
    QMenu* created = new QMenu;
    created->setObjectName(QStringLiteral("studyLevelMenu"));
    fillMenu(created, kbiid);
    m_menus.insert(kbiid, created);
    return created;
}

void DictDelegate::fillMenu(QMenu* menu, int kbiid)
{
    const QMap<int, QString> names = VokKbases::instance()->levelNames(kbiid);
    for (const RankEntry& entry : RankTable) {
        const QString name = names.value(entry.rank);
        if (name.isEmpty())
            continue;
        QAction* action = menu->addAction(name);
        action->setData(entry.rank);
        action->setObjectName(QLatin1String(entry.objectName));
    }
    menu->addSeparator();
    const auto add = [this, menu](const QString& text, int code, const char* objectName) {
        QAction* action = menu->addAction(text);
        action->setData(code);
        action->setObjectName(QLatin1String(objectName));
        action->setIcon(rankPixmap(code, false));
    };
    add(tr("Add to notebook"), -3, "menu_add_note");
    add(tr("Delete from notebook"), -4, "menu_del_note");
    add(QCoreApplication::translate("LearnSheet", "comments"), -5, "menu_comments");
    add(tr("Unselect All"), -6, "menu_unselect_all");
}

void DictDelegate::setCurrentRank(QMenu* menu, int rank)
{
    if (!menu)
        return;
    menu->setProperty("current_rank", rank);
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const int data = action->data().toInt();
        action->setIcon(rankPixmap(data, data == rank));
    }
}

void DictDelegate::addDeleteActions(QMenu* menu, bool deleteItem, bool inNotebook)
{
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const int data = action->data().toInt();
        if (data == -4) {
            const bool on = deleteItem || inNotebook;
            action->setVisible(on);
            action->setEnabled(on);
            action->setIcon(rankPixmap(-4, false));
            action->setText(deleteItem ? tr("Delete Item") : tr("Delete from notebook"));
        } else if (data == -3) {
            const bool on = !deleteItem && !inNotebook;
            action->setVisible(on);
            action->setEnabled(on);
            action->setIcon(rankPixmap(-3, false));
        } else if (data == -5) {
            action->setVisible(true);
            action->setEnabled(true);
        } else if (data == -6) {
            action->setVisible(false);
            action->setEnabled(false);
        }
    }
}
