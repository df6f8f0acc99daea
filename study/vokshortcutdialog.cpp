#include "vokshortcutdialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QIcon>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "vokwidgetutils.h"

VokShortCutDialog::VokShortCutDialog(QWidget* parent)
    : TovDialog(parent)
{
    setObjectName(QStringLiteral("shortcutDialog"));
    setWindowTitle(AppPref::instance()->appName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    QFrame* frame = Vok::namedFrame(this, "shortcutFrame");
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(8);
    frameLayout->addWidget(Vok::namedLabel(frame, "evaluateTip", tr("tip")));
    QLabel* keys = Vok::namedLabel(frame, "evaluateTip1",
                                   tr("You can use the shortcut key answer: Number 1/2/3/4, Letter A/B/C/D."));
    keys->setWordWrap(true);
    frameLayout->addWidget(keys);
    frameLayout->addWidget(Vok::namedLabel(frame, "evaluateTip2", tr("Unknow Button: Space bar")));
    m_hide = new QCheckBox(tr("Do not show this tip later."), frame);
    frameLayout->addWidget(m_hide);
    layout->addWidget(frame);
    auto* buttons = new QDialogButtonBox(this);
    buttons->setCenterButtons(true);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    // Named, worded and drawn as the message boxes' own OK: the box makes
    // the button with Qt's text and the desktop theme's icon, and styles it
    // before it has the name the skin knows it by.
    ok->setObjectName(QStringLiteral("dialog_yes"));
    ok->setText(QCoreApplication::translate("QDialogButtonBox2222", "OK"));
    ok->setIcon(QIcon());
    Vok::repolish(ok);
    connect(ok, &QPushButton::clicked, this, &VokShortCutDialog::onOk);
    // Return, Enter and Space close the tip, as they answer a message box
    // (the page beneath takes Space for "Forget"); the box to tick keeps
    // its Space once the user has clicked it.
    setDefaultAnswer(ok);
    layout->addWidget(buttons);
    // Wide enough for the keys line to stay on one line in every language
    // the program ships.
    setMinimumWidth(MinimumWidth);
}

QString VokShortCutDialog::hideKey()
{
    return AppPref::instance()->currentUserId() + QStringLiteral("/evaluate_first_dialog_hide");
}

bool VokShortCutDialog::isHidden()
{
    return AppPref::instance()->value(hideKey(), false).toBool();
}

void VokShortCutDialog::onOk()
{
    if (m_hide->isChecked())
        AppPref::instance()->setValue(hideKey(), true);
    accept();
    close();
}
