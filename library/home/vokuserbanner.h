#pragma once

#include <QFrame>
#include <QStringList>

#include "vokuser.h"

class QLabel;

// The banner at the top of the home page: the user's avatar, name with a
// Logout link, and a line naming the user's group and VIP grade ("visitor"
// for the local visitor). The avatar is kept as a file of the user's data
// and fetched again when the user's "avatar" preference changes.
class VokUserBanner : public QFrame
{
    Q_OBJECT
    // The colour of the brackets and of the link; a value that is not two
    // parts is ignored.
    Q_PROPERTY(QString logoutColors READ logoutColors WRITE setLogoutColors)
public:
    explicit VokUserBanner(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    QString logoutColors() const;
    void setLogoutColors(const QString& colors);

    // The group line of a user record: the group name, the VIP grade name,
    // both, or "visitor".
    static QString groupLine(const VokUser& user, const QString& vipName, bool visitor);
    // The name shown before the link: the user name, else the e-mail, and
    // "Visitor" for the visitor without one.
    static QString displayName(const VokUser& user, bool visitor);
    // The avatar file of the current user, empty when the id may not name a
    // file.
    static QString avatarFile();
    // The picture that stands for the current user: the avatar file when it
    // was downloaded, else the skin's silhouette for the user's gender.
    static QString avatarPicture();

    QLabel* avatarLabel() const { return m_avatar; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* logoutLabel() const { return m_logout; }
    QLabel* groupLabel() const { return m_group; }
    // The picture file shown now.
    QString shownAvatar() const { return m_shownAvatar; }

    // Consumes the Logout link's context menu.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void logoutFromUserinfo();

public slots:
    void initPanel();
    void logout();
    void updateLocalUser();
    void upudateLogout();
    void onPrefValueChanged(const QString& key, const QString& value);
    void onDownloadFileSucceed(const QString& address);


private:
    void showAvatar();
    void showUserInfo();

    VokUser m_user;
    QStringList m_colors{QStringLiteral("#b2c4a4"), QStringLiteral("white")};
    QLabel* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_logout = nullptr;
    QLabel* m_group = nullptr;
    QString m_shownAvatar;
};
