#include "vokcombobox.h"

#include <QFrame>
#include <QListView>

#include "nofocusdelegate.h"

VokComboBox::VokComboBox(QWidget* parent)
    : QComboBox(parent)
{ }

void VokComboBox::showPopup()
{
    ensureListView();
    QComboBox::showPopup();
}

// The list and its popup are made when the popup first opens: a box that
// never opens (the login page's server list with a single server) costs no
// list view, no popup window and no restyling of both at start.
void VokComboBox::ensureListView()
{
    if (m_hasListView)
        return;
    m_hasListView = true;
    auto* view = new QListView(this);
    view->setFrameStyle(0);
    view->setItemDelegate(new NoFocusDelegate(view));
    setView(view);
    // setView puts the list into the popup container; its frame goes too.
    if (auto* container = qobject_cast<QFrame*>(view->parentWidget()))
        container->setFrameStyle(0);
}
