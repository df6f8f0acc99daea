/*
 * Builds a small dialog of centred texts with a Close button and turns its two links into actions.
 * The process shares one instance through a guarded static pointer: instance() makes the dialog on
 * demand, while existing() only looks and may return null. Link clicks arrive in onMore() and
 * onFeedback(), which ask AppPref at that moment where to go; feedback either leaves as a signal
 * for a receiver to open the page or as a mailto address handed to the system.
 */
#include "aboutdialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "tovwidgethelper.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

const char* const AboutDialog::SupportMailAddress = "support@example.com";

namespace {

constexpr int ButtonSpacing = 30;
// Room between the texts and the button, and below the button, so that
// the button does not sit on the dialog's edge.
constexpr int ButtonRowMargin = 12;
// The system the mails name; the program is built for it alone.
const char* const OperatingSystem = "Linux";

// QPointer turns null by itself when the dialog is destroyed, so instance() then builds a new one
// instead of returning a dangling pointer.
QPointer<AboutDialog>& dialogInstance()
{
    static QPointer<AboutDialog> dialog;
    return dialog;
}

// The label's parent is the widget that owns the layout, so the layout must already be set on one.
// With rich set, a mouse click on a link comes out as linkActivated; the "#" target in the texts
// is only a hook, since the connected slot picks the address.
QLabel* addLabel(QVBoxLayout* layout, const char* name, const QString& text, bool rich)
{
    auto* label = new QLabel(text, layout->parentWidget());
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    if (rich) {
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    }
    layout->addWidget(label);
    return label;
}

} // namespace

AboutDialog* AboutDialog::instance()
{
    QPointer<AboutDialog>& dialog = dialogInstance();
    if (!dialog) {
        dialog = new AboutDialog(nullptr);
        dialog->hide();
    }
    return dialog;
}

AboutDialog* AboutDialog::existing()
{
    return dialogInstance();
}

AboutDialog::AboutDialog(QWidget* parent)
    : TovDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    AppPref* pref = AppPref::instance();
    helper()->setWindowTitle(pref->appName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, ButtonRowMargin);
    layout->setSpacing(0);
    addLabel(layout, "about_title_label", pref->appName(), false);
    m_versionLabel = addLabel(layout, "about_version_label", tr("Version:") + pref->appVersion(), false);
    // Only the host is shown, without scheme or path; an address lacking a scheme would give an
    // empty host and so an empty link text.
    const QString site = QUrl(pref->productSiteUrl()).host();
    QLabel* more = addLabel(layout, "about_more_label", tr("Please visit <a href=\"#\">%1</a> to get more.").arg(site), true);
    m_feedbackLabel = addLabel(layout, "about_feekback_label", tr("Please visit <a href=\"#\">here</a> to feedback."), true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, this);
    buttons->setCenterButtons(true);
    if (auto* boxLayout = buttons->layout())
        boxLayout->setSpacing(ButtonSpacing);
    m_closeButton = buttons->button(QDialogButtonBox::Close);
    m_closeButton->setObjectName(QStringLiteral("dialog_no"));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    // The comments button is made with the box but not offered.
    m_commentsButton = buttons->button(QDialogButtonBox::Ok);
    m_commentsButton->setObjectName(QStringLiteral("dialog_yes"));
    m_commentsButton->setText(tr("Comments"));
    m_commentsButton->setFocusPolicy(Qt::NoFocus);
    // removeButton() takes the button out of the box without deleting it and clears its parent, so
    // the dialog must adopt it again to free it later.
    buttons->removeButton(m_commentsButton);
    m_commentsButton->setParent(this);
    m_commentsButton->hide();
    layout->addSpacing(ButtonRowMargin);
    layout->addWidget(buttons);

    connect(more, &QLabel::linkActivated, this, &AboutDialog::onMore);
    connect(m_feedbackLabel, &QLabel::linkActivated, this, &AboutDialog::onFeedback);
    connect(buttons, &QDialogButtonBox::clicked, this, &AboutDialog::onClicked);
}

QString AboutDialog::feedbackPath()
{
    return QStringLiteral("site/feedback/app/%1_%2").arg(AppPref::instance()->appKey(), Vok::platformName());
}

QUrl AboutDialog::feedbackMail(const QString& appName, const QString& userName)
{
    // Spaces are encoded after the names are filled in, which covers those inside appName too: "My
    // App" gives "User%20feedback%20-%20My%20App%20Linux%20version".
    QString subject = QCoreApplication::translate("SettingSheet", "User feedback - %1 %2 version")
                          .arg(appName, QLatin1String(OperatingSystem));
    subject.replace(QLatin1Char(' '), QLatin1String("%20"));
    // The source text is also the key of its translation, so a change of wording here loses the
    // translation until the translation files follow.
    QString body = QCoreApplication::translate(
                       "SettingSheet", "We neen your feedback{BR}Thank you for your questions and suggestions to %1.{BR}{BR}%2")
                       .arg(appName, userName);
    body.replace(QLatin1String("{BR}"), QLatin1String("\n")).replace(QLatin1Char(' '), QLatin1String("%20"));
    // One arg() call fills all three markers in a single pass, so a %20 inside the subject or body
    // is not taken for a marker.
    return QUrl(QStringLiteral("mailto:%1?subject=%2&body=%3").arg(QLatin1String(SupportMailAddress), subject, body));
}

void AboutDialog::onMore()
{
    Vok::openOutside(QUrl(AppPref::instance()->productSiteUrl()));
}

void AboutDialog::onFeedback()
{
    close();
    AppPref* pref = AppPref::instance();
    if (!pref->isJapaneseEdition()) {
        emit feedback(feedbackPath(), QCoreApplication::translate("settingSheet", "Feedback"));
        return;
    }
    Vok::openOutside(feedbackMail(pref->appName(), pref->currentUserName()));
}

void AboutDialog::onClicked(QAbstractButton* button)
{
    if (button == m_closeButton)
        close();
}
