#include "vokcombobox.h"

#include <QFrame>
#include <QListView>

#include "nofocusdelegate.h"

VokComboBox::VokComboBox(QWidget* parent)
    : QComboBox(parent)
{
    auto* view = new QListView(this);
    view->setFrameStyle(0);
    view->setItemDelegate(new NoFocusDelegate(view));
    setView(view);
    // setView puts the list into the popup container; its frame goes too.
    if (auto* container = qobject_cast<QFrame*>(view->parentWidget()))
        container->setFrameStyle(0);
}
