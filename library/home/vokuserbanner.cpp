/*
 * Fills a horizontal strip with the avatar, the name with its link, and the group line. The texts
 * come from m_user, a copy of the local user record that updateLocalUser() replaces, while the
 * avatar and the visitor test ask AppPref for the current id each time. After a change of user
 * initPanel() therefore has to run, or the name and group stay those of the old record. A changed
 * "avatar" preference starts a download, and its success signal leads back to showAvatar(). A
 * click on the link is only passed on as a signal.
 */
#include "vokuserbanner.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "apppref.h"
#include "tovskinitemmodel.h"
#include "vokdatasync.h"
#include "vokdatautils.h"
#include "vokdbprefs.h"
#include "vokuserinfos.h"
#include "vokusers.h"
#include "voksessioncontroller.h"

namespace {
// Both the default list and setLogoutColors() keep m_colors at this length, because
// upudateLogout() reads entries 0 and 1 without checking.
constexpr int ColorCount = 2;
constexpr int AvatarSize = 65;
const char* const AvatarFolder = "/books/user/avatar/";
} // namespace

VokUserBanner::VokUserBanner(QWidget* parent, Qt::WindowFlags flags) : QFrame(parent, flags)
{
    setObjectName(QStringLiteral("userbasicfm"));
    resize(608, 96);
    setLineWidth(0);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_avatar = new QLabel(this);
    m_avatar->setObjectName(QStringLiteral("lbheadimg"));
    m_avatar->setFixedSize(AvatarSize, AvatarSize);
    m_avatar->setScaledContents(true);
    layout->addWidget(m_avatar, 0, Qt::AlignTop);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::NoFrame);
    auto* column = new QVBoxLayout(frame);
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);
    auto* nameRow = new QHBoxLayout;
    m_name = new QLabel(frame);
    m_name->setObjectName(QStringLiteral("lbuname"));
    m_logout = new QLabel(frame);
    m_logout->setObjectName(QStringLiteral("lblogout"));
    m_logout->setTextFormat(Qt::RichText);
    m_logout->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_logout->setCursor(Qt::PointingHandCursor);
    m_logout->setMouseTracking(true);
    nameRow->addWidget(m_name);
    nameRow->addWidget(m_logout);
    nameRow->addStretch();
    column->addLayout(nameRow);
    column->addStretch();
    auto* groupRow = new QHBoxLayout;
    m_group = new QLabel(frame);
    m_group->setObjectName(QStringLiteral("lbvip"));
    m_group->setWordWrap(true);
    groupRow->addWidget(m_group);
    groupRow->addStretch();
    column->addLayout(groupRow);
    layout->addWidget(frame);
    layout->addSpacerItem(new QSpacerItem(138, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // The record has to be loaded before showUserInfo(), which reads the grade, group and name
    // from m_user.
    updateLocalUser();
    showAvatar();
    showUserInfo();
    connect(m_logout, &QLabel::linkActivated, this, &VokUserBanner::logout);
    m_logout->installEventFilter(this);
    upudateLogout();
    connect(VokDbPrefs::instance(), &VokDbPrefs::valueChanged, this, &VokUserBanner::onPrefValueChanged);
    connect(VokSessionController::instance(), &VokSessionController::downloadFileSucceed, this,
            &VokUserBanner::onDownloadFileSucceed);
}

QString VokUserBanner::logoutColors() const
{
    return m_colors.join(QLatin1Char(','));
}

// The new value is taken whole or not at all. "red,white" gives two parts and redraws the link;
// "red" gives one and "rgb(1,2,3),white" gives four, so both leave the old colours. Colours must
// therefore be written without commas of their own.
void VokUserBanner::setLogoutColors(const QString& colors)
{
    if (colors.isEmpty())
        return;
    const QStringList parts = colors.split(QLatin1Char(','));
    if (parts.size() != ColorCount)
        return;
    m_colors = parts;
    upudateLogout();
}

// The order of the tests matters: the visitor wins over any group id, then group 4 shows its name
// without the grade and group 3 the grade without the name. Any other group joins what it has:
// "Class A" and "Gold" give "Class A, Gold", and two empty names give an empty line.
QString VokUserBanner::groupLine(const VokUser& user, const QString& vipName, bool visitor)
{
    if (visitor)
        return tr("visitor");
    if (user.grpid == 4)
        return user.groupName;
    if (user.grpid == 3)
        return vipName;
    // A user without a group name shows the grade alone, not ", Gold".
    if (vipName.isEmpty() || user.groupName.isEmpty())
        return user.groupName.isEmpty() ? vipName : user.groupName;
    return user.groupName + QStringLiteral(", ") + vipName;
}

QString VokUserBanner::avatarFile()
{
    // The id becomes a file name: only a well-formed one does.
    if (!vokutils::isObjectId(AppPref::instance()->currentUserId()))
        return QString();
    return AppPref::instance()->avatarPath();
}

void VokUserBanner::updateLocalUser()
{
    m_user = VokUsers::instance()->localUser(AppPref::instance()->currentUserId());
}

// The file is looked up on each call, so a picture downloaded since the last call replaces the
// silhouette at the next showAvatar().
QString VokUserBanner::avatarPicture()
{
    const QString path = avatarFile();
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    // Only 1 and 2 have a picture of their own; every other value falls to the unknown one.
    const int gender = VokUserinfos::instance()->genderById(AppPref::instance()->currentUserId());
    const QString name = gender == 1   ? QStringLiteral("male_50.png")
                         : gender == 2 ? QStringLiteral("female_50.png")
                                       : QStringLiteral("unknown_50.png");
    return TovSkinItemModel::instance()->skinProperty(name);
}

void VokUserBanner::showAvatar()
{
    const QString path = avatarPicture();
    m_shownAvatar = path;
    m_avatar->setPixmap(QPixmap(path));
}

void VokUserBanner::showUserInfo()
{
    const QString vip = VokUsers::instance()->vipNameByindex(m_user.vip);
    // The visitor has no users row of its own on a fresh installation.
    const bool visitor = AppPref::instance()->currentUserId() == AppPref::visitorUserId();
    m_group->setWordWrap(true);
    m_group->setText(groupLine(m_user, vip, visitor));
    m_name->setText(displayName(m_user, visitor));
    upudateLogout();
}

QString VokUserBanner::displayName(const VokUser& user, bool visitor)
{
    // The link stands after the name: never after nothing.
    if (visitor)
        return user.username.isEmpty() ? tr("Visitor") : user.username;
    return user.username.isEmpty() ? user.email : user.username;
}

void VokUserBanner::upudateLogout()
{
    // The visitor has no account to leave: the link leads to the login page.
    const bool visitor = AppPref::instance()->currentUserId() == AppPref::visitorUserId();
    // The three values are filled in by one arg() call, so a percent sign in one of them is not
    // taken for a place marker. The "#" target leads nowhere: it makes the text a link, so that
    // linkActivated is sent.
    m_logout->setText(QStringLiteral("<span style=\"color:%1;\">(<a href=\"#\" style=\"color:%2;\">%3</a>)</span>")
                          .arg(m_colors.at(0), m_colors.at(1), visitor ? tr("Login") : tr("Logout")));
}

void VokUserBanner::logout()
{
    emit logoutFromUserinfo();
}

// Repeats the loading steps of the constructor in the same order, for the user who is current now.
void VokUserBanner::initPanel()
{
    updateLocalUser();
    showAvatar();
    showUserInfo();
}

// Returning true stops the event before the label sees it, so the label's own link menu does not
// open. Everything else goes on to QFrame.
bool VokUserBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_logout && event->type() == QEvent::ContextMenu)
        return true;
    return QFrame::eventFilter(watched, event);
}

// The value itself is not used: the key alone says that the picture is out of date. An empty
// target, from an id that is not well formed, ends the slot before an address is built from that
// id.
void VokUserBanner::onPrefValueChanged(const QString& key, const QString&)
{
    if (key != QLatin1String("avatar"))
        return;
    const QString target = avatarFile();
    if (target.isEmpty())
        return;
    // The id is filled in after balancedUrl() returns, so the place marker has to come through
    // that call unchanged.
    const QString url = VokDataSync::balancedUrl(QStringLiteral("/books/user/avatar/%1.jpg"))
                            .arg(AppPref::instance()->currentUserId());
    VokSessionController::instance()->downloadFile(url, target);
}

// The controller is shared, so its signal can concern other downloads; only addresses within the
// avatar folder redraw the picture. AvatarFolder repeats the folder written in
// onPrefValueChanged(), and the two must be changed together.
void VokUserBanner::onDownloadFileSucceed(const QString& address)
{
    if (address.contains(QLatin1String(AvatarFolder)))
        showAvatar();
}
