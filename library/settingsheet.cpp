/*
 * Builds the settings sheet, a list of groups beside a stack with one page for each group, and
 * carries out a click on an entry. The click handlers go by row number, so the rows the
 * constructor removes or inserts must agree with what the handlers expect. Two dynamic properties
 * carry that knowledge: "jpProduct" for the Japanese edition and "ignoreQuickstarted" for a
 * removed quick start entry. An entry's action either emits a signal for the owner or opens an
 * address outside the program.
 */
#include "settingsheet.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "apppref.h"
#include "nofocusdelegate.h"
#include "settingsheetdelegate.h"
#include "sinaweibo.h"
#include "tovmessagebox.h"
#include "vokdbprefs.h"
#include "voksheetmanager.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

// The support address that feedback mails of the Japanese edition go to.
const QString JapaneseSupportMail = QStringLiteral("support@example.com");

// The invitation addresses. The template itself is the text translators
// see, so the translation files can check that it keeps its placeholders.
const char InviteTemplate[] = QT_TRANSLATE_NOOP(
    "SettingSheet", "mailto:?subject=Learn with %2&body=Hello,{BR}{BR}%1 learns with %2 and invites you to join."
                    "{BR}Invitation code: %3{BR}{BR}%4");
// For visitors: it has no place for a user name or an invitation code, so its numbers differ from
// the template above: %1 is the application name and %2 the application key.
const char InviteVisitorTemplate[] = QT_TRANSLATE_NOOP(
    "SettingSheet",
    "mailto:?subject=Learn with %1&body=Hello,{BR}{BR}I learn with %1 and invite you to join.{BR}{BR}%2");

QString translatedTemplate(const char* text)
{
    return QCoreApplication::translate("SettingSheet", text);
}

// This context starts with a small letter, unlike the one in translatedTemplate(). Contexts are
// case-sensitive, so a text looked up under the wrong one comes back untranslated.
QString form(const char* text)
{
    return QCoreApplication::translate("settingSheet", text);
}

// Both scroll bars are off because fitRows() later makes an entry list exactly as high as its
// rows; the group list turns its vertical one on again.
QListWidget* entryList(QWidget* parent, const char* name, const QStringList& rows)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->addItems(rows);
    return list;
}

QLabel* groupLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

void markAll(QListWidget* list, int role, const QString& marker)
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setData(role, marker);
}

} // namespace

SettingSheet::SettingSheet(QWidget* parent)
    : VokSheet(parent)
{
    setTopbarVisible(true);
    setToolbarVisible(false);
    setTitle(tr("Settings"));
    const bool japanese = AppPref::instance()->isJapaneseEdition();
    // Must be set before removeEditionEntries(), which reads the property rather than the
    // preference.
    if (japanese)
        setProperty("jpProduct", true);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("settingFrame"));
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setFrameStyle(QFrame::NoFrame);
    setupUi(frame);
    addCenterWidget(frame);
    // On a low screen or at a large scale the entries scroll instead of
    // the last ones being cut off below the window.
    setCenterScrollable();
    Vok::disableButtonFocus(this);

    // Compared as text, so a stored word "false" and a boolean false both match.
    if (AppPref::instance()->settingsFileValue(QStringLiteral("quickstarted"), false).toString()
        == QLatin1String("false")) {
        // Row 0 is the quick start entry only until removeEditionEntries() puts another row above
        // it, so this has to come first. takeItem() gives up ownership of the item, hence the
        // delete. The property tells onHelp() that the rows have moved up.
        delete m_help->takeItem(0);
        setProperty("ignoreQuickstarted", true);
    }
    m_account->item(0)->setData(SettingSheetDelegate::ArrowRole, QStringLiteral("arrow"));
    removeEditionEntries();
    // Done after the rows are settled, so the entry inserted for the Japanese edition gets its
    // arrow too.
    markAll(m_share, SettingSheetDelegate::ArrowRole, QStringLiteral("arrow"));
    markAll(m_help, SettingSheetDelegate::ArrowRole, QStringLiteral("arrow"));
    markAll(m_product, SettingSheetDelegate::ArrowRole, QStringLiteral("arrow"));

    m_delegate = new SettingSheetDelegate(this);
    connect(m_groups, &QListWidget::itemClicked, this, &SettingSheet::onGroup);
    connect(m_account, &QListWidget::itemClicked, this, &SettingSheet::onAccount);
    connect(m_share, &QListWidget::itemClicked, this, &SettingSheet::onShare);
    connect(m_help, &QListWidget::itemClicked, this, &SettingSheet::onHelp);
    connect(m_product, &QListWidget::itemClicked, this, &SettingSheet::onProduct);
    // Finds the list widgets as well, since QListWidget derives from QListView. The entry lists
    // share one delegate owned by the sheet, so a border colour set once serves them all.
    const QList<QListView*> views = findChildren<QListView*>();
    for (QListView* view : views) {
        if (view == m_groups)
            view->setItemDelegate(new NoFocusDelegate(view));
        else
            view->setItemDelegate(m_delegate);
    }
}

SettingSheet::~SettingSheet() = default;

// The texts are wrapped in QT_TRANSLATE_NOOP because form() receives them as a variable, where the
// translation tools could not collect them. The pages must be added in the order of the group
// rows, as onGroup() uses the row as the page number.
void SettingSheet::setupUi(QWidget* frame)
{
    auto* layout = new QHBoxLayout(frame);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_groups =
        entryList(frame, "left_list",
                  {form(QT_TRANSLATE_NOOP("settingSheet", "My Account")),
                   form(QT_TRANSLATE_NOOP("settingSheet", "Share")), form(QT_TRANSLATE_NOOP("settingSheet", "Help"))});
    m_groups->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_stack = new QStackedWidget(frame);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    layout->addWidget(m_groups);
    layout->addWidget(m_stack, 1);

    m_account = entryList(m_stack, "account_list",
                          {form(QT_TRANSLATE_NOOP("settingSheet", "Change Password")),
                           form(QT_TRANSLATE_NOOP("settingSheet", "Change Avatar"))});
    m_product = entryList(m_stack, "product_list",
                          {form(QT_TRANSLATE_NOOP("settingSheet", "Check for Updates")),
                           form(QT_TRANSLATE_NOOP("settingSheet", "View License")),
                           form(QT_TRANSLATE_NOOP("settingSheet", "About"))});
    m_share = entryList(m_stack, "share_list",
                        {form(QT_TRANSLATE_NOOP("settingSheet", "Invite friends")),
                         form(QT_TRANSLATE_NOOP("settingSheet", "More software")),
                         form(QT_TRANSLATE_NOOP("settingSheet", "Cancel authorization")),
                         form(QT_TRANSLATE_NOOP("settingSheet", "Concern us"))});
    m_help = entryList(m_stack, "help_list",
                       {form(QT_TRANSLATE_NOOP("settingSheet", "Quick Started")),
                        form(QT_TRANSLATE_NOOP("settingSheet", "Learn Help")),
                        form(QT_TRANSLATE_NOOP("settingSheet", "Feedback"))});
    m_stack->addWidget(page(
        "page", groupLabel(m_stack, "acount_label", form(QT_TRANSLATE_NOOP("settingSheet", "My Account"))), m_account,
        groupLabel(m_stack, "help_label_2", form(QT_TRANSLATE_NOOP("settingSheet", "Product Info"))), m_product));
    m_stack->addWidget(
        page("page_2", groupLabel(m_stack, "share_label", form(QT_TRANSLATE_NOOP("settingSheet", "Share"))), m_share));
    m_stack->addWidget(
        page("page_3", groupLabel(m_stack, "help_label", form(QT_TRANSLATE_NOOP("settingSheet", "Help"))), m_help));
}

// The second label and list come as a pair: without the label the list is ignored too. The stretch
// at the end keeps the fixed-height lists at the top of the page.
QWidget* SettingSheet::page(const char* name, QLabel* label, QListWidget* list, QLabel* secondLabel,
                            QListWidget* secondList)
{
    auto* page = new QWidget(m_stack);
    page->setObjectName(QLatin1String(name));
    auto* column = new QVBoxLayout(page);
    column->addWidget(label);
    column->addWidget(list);
    if (secondLabel) {
        column->addWidget(secondLabel);
        column->addWidget(secondList);
    }
    column->addStretch(1);
    return page;
}

// Adapts the rows to the edition. The Japanese one loses the avatar entry and the last two share
// entries, and gains a help entry at the top. Removing from the end leaves the numbers of the
// other account and share rows as they were; the help rows shift, which onHelp() allows for.
void SettingSheet::removeEditionEntries()
{
    if (!property("jpProduct").toBool()) {
        m_account->item(1)->setData(SettingSheetDelegate::AvatarRole, QStringLiteral("avatar"));
        return;
    }
    delete m_account->takeItem(1);
    // Each removal shortens the list, so the same expression takes row 3 first and then row 2 of
    // the four.
    delete m_share->takeItem(m_share->count() - 1);
    delete m_share->takeItem(m_share->count() - 1);
    m_help->insertItem(0, tr("Product Information"));
}

QColor SettingSheet::borderLineColor() const
{
    return m_delegate->borderLineColor();
}

void SettingSheet::setBorderLineColor(const QColor& color)
{
    m_delegate->setBorderLineColor(color);
}

// Sets both widgets because the stack follows itemClicked, which a change of the current row from
// code does not emit.
void SettingSheet::showFirstGroup()
{
    m_groups->setCurrentRow(0);
    m_stack->setCurrentIndex(0);
}

// Fills %1 to %9 with percent-encoded values, then encodes the line breaks and spaces of the text
// itself. "Learn with %1" with the value "A&B" becomes "Learn%20with%20A%26B"; a bare "&" would
// end the mail's subject field there.
QString SettingSheet::fillAddress(QString text, const QStringList& values)
{
    // One pass, so that a value's own "%2" or "%20" is never taken for a
    // placeholder.
    QString filled;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            const int n = text.at(i + 1).digitValue();
            // One digit is read, so "%12" means the first value followed by a 2. A number without
            // a value, such as %3 when two are given, stays in the text as it is.
            if (n >= 1 && n <= values.size()) {
                filled += QString::fromLatin1(QUrl::toPercentEncoding(values.at(n - 1)));
                ++i;
                continue;
            }
        }
        filled += c;
    }
    // Touches only the template's own text: braces and spaces inside the values are already
    // encoded by now.
    return filled.replace(QLatin1String("{BR}"), QLatin1String("%0A")).replace(QLatin1Char(' '), QLatin1String("%20"));
}

void SettingSheet::openAddress(const QString& address)
{
    if (address.isEmpty())
        return;
    Vok::openOutside(QUrl(address, QUrl::TolerantMode));
}

void SettingSheet::onGroup(QListWidgetItem* item)
{
    const int row = m_groups->row(item);
    // Reads the row from the list, where an item that is not in it gives -1 and leaves the page
    // unchanged.
    if (row >= 0 && row < m_stack->count())
        m_stack->setCurrentIndex(row);
}

void SettingSheet::onAccount(QListWidgetItem* item)
{
    switch (m_account->row(item)) {
    case 0:
        emit changePassword();
        break;
    case 1:
        // The path is joined on without a separator, so the site address has to end with a slash.
        // The Japanese edition has no row 1 here and never comes to this case.
        openAddress(AppPref::instance()->productSiteUrl() + QStringLiteral("mykalvo/changeAvatar"));
        break;
    default:
        break;
    }
}

void SettingSheet::onProduct(QListWidgetItem* item)
{
    switch (m_product->row(item)) {
    case 0:
        emit doProductUpdate();
        break;
    case 1:
        emit viewLicense();
        break;
    case 2:
        emit about();
        break;
    default:
        break;
    }
}

// The Japanese edition keeps just the first two entries, and its software entry opens the site's
// start page instead of a page below it.
void SettingSheet::onShare(QListWidgetItem* item)
{
    const QString site = AppPref::instance()->productSiteUrl();
    switch (m_share->row(item)) {
    case InviteShare:
        openInvitation();
        break;
    case MoreSoftwareShare:
        openAddress(property("jpProduct").toBool() ? site : site + QStringLiteral("software"));
        break;
    case CancelAuthorizationShare:
        cancelAuthorization();
        break;
    case WeiboPageShare:
        openAddress(site + QStringLiteral("weibo"));
        break;
    default:
        break;
    }
}

// Rebuilds the order of the rows from the two properties instead of using fixed numbers. In the
// Japanese edition without the quick start entry the rows are product information, learning help
// and feedback, so row 1 means LearnHelp. A change to the help rows in the constructor needs the
// same change here.
void SettingSheet::onHelp(QListWidgetItem* item)
{
    QVector<HelpAction> actions;
    if (property("jpProduct").toBool())
        actions << ProductInfoHelp;
    if (!property("ignoreQuickstarted").toBool())
        actions << QuickStartHelp;
    actions << LearnHelp << FeedbackHelp;
    const int row = m_help->row(item);
    if (row < 0 || row >= actions.size())
        return;
    switch (actions.at(row)) {
    case ProductInfoHelp:
        emit productInfo();
        break;
    case QuickStartHelp:
        emit loadHtmlFile(QStringLiteral("quick_help/quick.html"), QCoreApplication::translate("loginsheet", "Help"));
        break;
    case LearnHelp:
        emit learnHelp();
        break;
    case FeedbackHelp:
        openFeedback();
        break;
    }
}

// The values must follow the numbers in the template: user name, application name, invitation
// code, application key. A visitor gets the shorter template with only the application's two
// values.
void SettingSheet::openInvitation()
{
    AppPref* pref = AppPref::instance();
    const QString uid = pref->currentUserId();
    if (uid != AppPref::visitorUserId()) {
        const QString market = VokDbPrefs::instance()->value(QStringLiteral("market_code"));
        openAddress(fillAddress(translatedTemplate(InviteTemplate),
                                {pref->currentUserName(), pref->appName(), market, pref->appKey()}));
        return;
    }
    openAddress(fillAddress(translatedTemplate(InviteVisitorTemplate), {pref->appName(), pref->appKey()}));
}

// The token is kept under a key made from the user id, so only the current user's authorization
// ends. An empty value counts as not authorized, so a second click gives the other message.
void SettingSheet::cancelAuthorization()
{
    AppPref* pref = AppPref::instance();
    const QString key = SinaWeibo::tokenKey(pref->currentUserId());
    QString text;
    if (!pref->value(key).toString().isEmpty()) {
        pref->setValue(key, QString());
        text = tr("Cancel authorization successfully!");
    } else {
        text = tr("Not authorization!");
    }
    TovMessageBox* box = TovMessageBox::information(text, QString());
    // The manager may have no sheet at position 0; the message then shows without a receiver for
    // its clicks.
    if (VokSheet* top = VokSheetManager::instance()->at(0))
        connect(box, &TovMessageBox::clicked, top, &VokSheet::onMsgClicked);
    // The box is the timer's context object, so nothing is called if it is destroyed before the
    // five seconds are over.
    QTimer::singleShot(5000, box, &QWidget::close);
}

// Feedback goes two ways: the Japanese edition opens a mail to the support address, the others
// emit a site path and a title for the owner to show.
void SettingSheet::openFeedback()
{
    AppPref* pref = AppPref::instance();
    if (!property("jpProduct").toBool()) {
        emit feedback(QStringLiteral("site/feedback/app/%1_%2").arg(pref->appKey(), Vok::platformName()),
                      form(QT_TRANSLATE_NOOP("settingSheet", "Feedback")));
        return;
    }
    const QString subject =
        fillAddress(tr("User feedback - %1 %2 version"), {pref->appName(), QStringLiteral("Windows")});
    const QString body =
        fillAddress(tr("We neen your feedback{BR}Thank you for your questions and suggestions to %1.{BR}{BR}%2"),
                    {pref->appName(), pref->currentUserName()});
    // Subject and body are already encoded and contain sequences such as "%20". Passing all three
    // values in one arg() call matters: chained calls would search the inserted text and could
    // take those for placeholders.
    openAddress(QStringLiteral("mailto:%1?subject=%2&body=%3").arg(JapaneseSupportMail, subject, body));
}

// Fixes the height to the rows plus the frame above and below: three rows of 40 with a frame of 1
// give 122. An empty list shrinks to its frame.
void SettingSheet::fitRows(QListWidget* list)
{
    // A list on a page not shown yet has no laid-out viewport to measure the
    // frame by: the polished style sheet gives the frame's width.
    list->ensurePolished();
    int height = 2 * list->frameWidth();
    for (int row = 0; row < list->count(); ++row)
        height += list->sizeHintForRow(row);
    list->setFixedHeight(height);
}

// The heights are worked out anew at each show, for the lists on hidden pages as well, so
// switching groups needs no further fitting.
void SettingSheet::showEvent(QShowEvent* event)
{
    VokSheet::showEvent(event);
    for (QListWidget* list : {m_account, m_product, m_share, m_help})
        fitRows(list);
}
