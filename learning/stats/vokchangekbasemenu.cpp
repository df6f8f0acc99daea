/*
 * Keeps a checkable menu of kbases in step with one selected id, which the button's title names.
 * Code changes the selection through showKbase() without a signal, while a pick goes through
 * onMenuTriggered(). An empty menu stands for an outdated one: the catalogue signal merely clears
 * it, and onBeforeMenuShow() fills it again.
 */
#include "vokchangekbasemenu.h"

#include <QAction>
#include <QMenu>

#include "apppref.h"
#include "vokbooks.h"
#include "vokkalvo.h"
#include "vokkbases.h"

VokChangeKbaseMenu::VokChangeKbaseMenu(QWidget* parent)
    : TovMenuButton(true, QString(), parent)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("kbaseMenu"));
    setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &VokChangeKbaseMenu::onBeforeMenuShow);
    connect(menu, &QMenu::triggered, this, &VokChangeKbaseMenu::onMenuTriggered);
    // Kbases that a sync brought are listed at the next showing.
    connect(VokKbases::instance(), &VokKbases::catalogueChanged, menu, &QMenu::clear);
}

void VokChangeKbaseMenu::showKbase(int kbiid)
{
    m_kbiid = kbiid;
    setTitle(VokKbases::instance()->kbase(kbiid).name);
}

void VokChangeKbaseMenu::setKbase(int kbiid)
{
    showKbase(kbiid);
}

void VokChangeKbaseMenu::selectCurrentKbase()
{
    int kbiid = 0;
    const QString bookId = AppPref::instance()->currentBookId();
    if (!bookId.isEmpty()) {
        const VokBook book = VokBooks::instance()->bookById(bookId);
        if (!book._id.isEmpty())
            kbiid = book.kbiid;
    }
    // Reached with 0 when there is no current book or it is unknown; an id the catalogue has no
    // entry for falls back as well.
    if (VokKbases::instance()->kbase(kbiid)._id.isEmpty())
        kbiid = VokKalvo::instance()->kbiid();
    showKbase(kbiid);
}

void VokChangeKbaseMenu::setKbaseFilter(int kind, std::function<bool(int)> accepts)
{
    m_kindFilter = kind;
    m_accepts = std::move(accepts);
    buildMenu();
}

void VokChangeKbaseMenu::buildMenu()
{
    QMenu* kbaseMenu = menu();
    kbaseMenu->clear();
    VokKbases* kbases = VokKbases::instance();
    bool first = true;
    for (const VokKbase& kbase : kbases->kbases()) {
        // Id 0 is not listed, and an empty m_accepts lets every remaining kbase through.
        if (kbase.iid == 0 || (m_kindFilter != -1 && kbases->kbaseKind(kbase.iid) != m_kindFilter)
            || (m_accepts && !m_accepts(kbase.iid)))
            continue;
        // Added before an entry rather than after it, so skipped kbases leave no stray separators.
        if (!first)
            kbaseMenu->addSeparator();
        first = false;
        QAction* action = kbaseMenu->addAction(kbase.name);
        action->setData(kbase.iid);
        action->setCheckable(true);
    }
}

void VokChangeKbaseMenu::onBeforeMenuShow()
{
    QMenu* kbaseMenu = menu();
    if (kbaseMenu->actions().isEmpty())
        buildMenu();
    // Qt toggles a checkable action when it is picked, so the marks are set from m_kbiid at each
    // showing.
    for (QAction* action : kbaseMenu->actions()) {
        if (!action->isSeparator())
            action->setChecked(action->data().toInt() == m_kbiid);
    }
}

void VokChangeKbaseMenu::onMenuTriggered(QAction* action)
{
    const int kbiid = action->data().toInt();
    if (kbiid == m_kbiid)
        return;
    m_kbiid = kbiid;
    setTitle(action->text());
    emit kbaseChanged(kbiid);
}
