/*
 * Presents the skin folders under a root directory as a one-column checkable list whose checked
 * row is the current skin. loadSkins() fills the list, and the model owns the skins until the next
 * load or its own destruction, so pointers from the lookups die with a reload. A switch by name or
 * by pointer is turned into a row and ends in setData(), where the sheet is built, the choice is
 * stored and the signals go out.
 */
#include "tovskinitemmodel.h"

#include <QApplication>
#include <QDir>

#include "tovskin.h"
#include "vokpref.h"
#include "vokutils.h"

TovSkinItemModel::TovSkinItemModel()
{
    // Listeners in other threads and signal spies take the skin by value.
    qRegisterMetaType<TovSkin*>();
}

TovSkinItemModel::~TovSkinItemModel()
{
    qDeleteAll(m_skins);
}

QModelIndex TovSkinItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_skins.size() || column != 0)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex TovSkinItemModel::parent(const QModelIndex& /*child*/) const
{
    return QModelIndex();
}

int TovSkinItemModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the root has rows.
    return parent.isValid() ? 0 : m_skins.size();
}

int TovSkinItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TovSkinItemModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return QVariant();
    const TovSkin* skin = skinAt(index.row());
    if (!skin)
        return QVariant();
    return skin == m_currentSkin ? Qt::Checked : Qt::Unchecked;
}

Qt::ItemFlags TovSkinItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

void TovSkinItemModel::loadSkins(const QString& rootDir)
{
    // A reload deletes every skin; the current one is looked up again by its
    // path afterwards so no one keeps a pointer into the old list.
    const QString currentName = m_currentSkin ? m_currentSkin->name() : QString();
    beginResetModel();
    // Cleared before the skins are deleted, so data() and currentSkin() cannot reach a freed
    // object while the model resets.
    m_currentSkin = nullptr;
    m_rootDir = rootDir;
    qDeleteAll(m_skins);
    m_skins.clear();

    // The folders arrive sorted by name; those ending in default or default3.0 go to the front,
    // native is held back to come last, and the rest are appended. Folders blue, default,
    // default3.0, native and red end up as default3.0, default, blue, red, native, because each
    // prepend lands before the earlier one.
    TovSkin* native = nullptr;
    const QFileInfoList dirs = QDir(rootDir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                           QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& dir : dirs) {
        const QString name = dir.fileName();
        if (name.startsWith(QLatin1String("app_")) || name.startsWith(QLatin1String("com_")))
            continue;
        const QString path = dir.absoluteFilePath();
        if (name == QLatin1String("native")) {
            delete native;
            native = new TovSkin(path);
        } else if (path.endsWith(QLatin1String("default")) || path.endsWith(QLatin1String("default3.0"))) {
            m_skins.prepend(new TovSkin(path));
        } else {
            m_skins.append(new TovSkin(path));
        }
    }
    if (native)
        m_skins.append(native);
    endResetModel();

    // m_currentSkin is null here, so the same-name test in setCurrentSkin() does not stop the skin
    // from being built again. If its folder is gone, no skin is current after the load.
    if (!currentName.isEmpty() && skinByPath(currentName))
        setCurrentSkin(currentName);
}

TovSkin* TovSkinItemModel::skinAt(int row) const
{
    return row >= 0 && row < m_skins.size() ? m_skins.at(row) : nullptr;
}

TovSkin* TovSkinItemModel::skinByPath(const QString& nameOrPath) const
{
    // Only the part before the first question mark is the path: /skins/blue?x finds the skin at
    // /skins/blue.
    const QString path = nameOrPath.section(QLatin1Char('?'), 0, 0);
    for (TovSkin* skin : m_skins) {
        if (skin->path().compare(path, Qt::CaseInsensitive) == 0)
            return skin;
    }
    return nullptr;
}

int TovSkinItemModel::rowOf(const TovSkin* skin) const
{
    for (int i = 0; i < m_skins.size(); ++i) {
        if (m_skins.at(i) == skin)
            return i;
    }
    return -1;
}

bool TovSkinItemModel::setCurrentSkin(const QString& name)
{
    TovSkin* skin = skinByPath(name);
    if (!skin)
        return false;
    // The whole name is compared, with what follows the question mark, so going from /skins/blue?a
    // to /skins/blue?b builds again although both find the same skin. A false result can thus mean
    // that the skin was already current.
    if (m_currentSkin && m_currentSkin->name() == name)
        return false;
    skin->setName(name);
    return selectSkin(skin);
}

bool TovSkinItemModel::selectSkin(TovSkin* skin)
{
    // A pointer that is not in the list gives -1 and is refused without being dereferenced.
    const int row = rowOf(skin);
    if (row < 0)
        return false;
    return setData(index(row, 0), QVariant(), Qt::CheckStateRole);
}

// The value is ignored: a call with CheckStateRole makes the row current whatever it carries, so
// unchecking a row also selects it.
bool TovSkinItemModel::setData(const QModelIndex& index, const QVariant& /*value*/, int role)
{
    if (!index.isValid())
        return false;
    TovSkin* oldSkin = m_currentSkin;
    TovSkin* newSkin = skinAt(index.row());
    emit skinChangeBefore(oldSkin, newSkin);
    if (role != Qt::CheckStateRole || !newSkin)
        return false;

    emit skinAboutToChange(oldSkin);
    // The pointer moves before the dataChanged signals, so a view that calls data() in response
    // gets Unchecked for the old row and Checked for the new one.
    m_currentSkin = newSkin;
    const bool built = newSkin->buildAndApply();
    if (oldSkin && built) {
        const QModelIndex oldIndex = this->index(rowOf(oldSkin), 0);
        emit dataChanged(oldIndex, oldIndex, {Qt::CheckStateRole});
    }
    if (built) {
        VokPref* pref = Vok::settings();
        if (pref)
            pref->setCurrentSkin(newSkin->path());
        emit dataChanged(index, index, {Qt::CheckStateRole});
        emit skinChanged(newSkin);
        if (pref)
            pref->setValue(QStringLiteral("last_skin"), newSkin->dirName(), false);
    }
    // Sent after a failed build too, unlike skinChanged().
    emit skinChangeAfter(oldSkin, newSkin);
    return built;
}

void TovSkinItemModel::releaseLaterRules()
{
    if (!TovSkin::laterRulesHeld())
        return;
    // Lifted before the checks below, so the hold ends even when there is no valid skin to
    // install.
    TovSkin::holdLaterRules(false);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || !m_currentSkin || !m_currentSkin->isValid())
        return;
    const QString css = m_currentSkin->installedCss();
    if (app->styleSheet() != css)
        app->setStyleSheet(css);
}

QString TovSkinItemModel::skinProperty(const QString& fileName) const
{
    return m_currentSkin ? m_currentSkin->findFile(fileName) : QString();
}

void TovSkinItemModel::notifyFontSizeChanged()
{
    emit fontSizeChanged();
}
