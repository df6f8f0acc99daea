/*
 * Shows a modal tip with a tick box, after checking two marks that can suppress it: a property on
 * the page and a setting of the user.
 */
#include "learnofflinetip.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>

#include "apppref.h"
#include "tovmessagebox.h"

void LearnOfflineTip::offer(QWidget* page, int kind)
{
    const QByteArray shownKey = QStringLiteral("learn_tip_shown_%1").arg(kind).toLatin1();
    AppPref* pref = AppPref::instance();
    // The kind is part of both keys, so the tips are counted apart: kind 1 gives learn_tip_shown_1
    // on the page and, for a user id of 7, the setting 7/learn_tip_shown_1.
    const QString userKey = QStringLiteral("%1/learn_tip_shown_%2").arg(pref->currentUserId()).arg(kind);
    if (page->property(shownKey.constData()).toBool() || pref->value(userKey, false).toBool())
        return;
    const QString text = kind == ApproximateKrecord
                             ? QCoreApplication::translate("LearnSheet", "Use approximate krecord in offline mode!")
                             : QCoreApplication::translate("LearnSheet", "Maybe no sound in offline mode!");
    TovMessageBox box(TovMessageBox::Info, text, QString(), QDialogButtonBox::Ok, QDialogButtonBox::Ok, true);
    auto* never = new QCheckBox(QCoreApplication::translate("LearnSheet", "Do not show this tip later."), &box);
    never->setObjectName(QStringLiteral("tipNeverAgain"));
    // Index 0 puts the tick box above the buttons, in the layout that holds the button box.
    if (auto* buttons = box.buttonBox()->parentWidget()->layout())
        static_cast<QVBoxLayout*>(buttons)->insertWidget(0, never);
    // No size fixed here: the box takes its size when it shows, with its
    // title bar and the skin's font, and its tick box is part of it.
    box.setMaximumSize(10000, 10000);
    const int result = box.execResult();
    // Set however the box was closed, so the tip does not come back in this session even when the
    // user ticked nothing.
    page->setProperty(shownKey.constData(), true);
    if (result == QDialogButtonBox::Ok && never->isChecked())
        pref->setValue(userKey, true);
}
