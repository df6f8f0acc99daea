#pragma once

#include <QColor>
#include <QString>

#include "voksheet.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class SettingSheetDelegate;

// The settings page: the groups "My Account", "Share" and "Help" on the left
// and their entry lists on the right. An entry asks the main window for a
// page, opens an address with the desktop's handler, or acts at once.
class SettingSheet : public VokSheet
{
    Q_OBJECT
    Q_PROPERTY(QColor borderLineColor READ borderLineColor WRITE setBorderLineColor)
public:
    explicit SettingSheet(QWidget* parent = nullptr);
    ~SettingSheet() override;

    void showFirstGroup();
    // The rows' painter, lent to the learn options page.
    SettingSheetDelegate* listDelegate() const { return m_delegate; }
    QColor borderLineColor() const;
    void setBorderLineColor(const QColor& color);

    // The address of an invitation: the template's placeholders replaced by
    // the values percent-encoded, "{BR}" by a line break and spaces by "%20".
    static QString fillAddress(QString addressTemplate, const QStringList& values);

    // An entry list shows all its rows without scrolling (the page scrolls);
    // its frame and padding come from the skin, known once it is shown.
    static void fitRows(QListWidget* list);

    QListWidget* groupList() const { return m_groups; }
    QListWidget* accountList() const { return m_account; }
    QListWidget* productList() const { return m_product; }
    QListWidget* shareList() const { return m_share; }
    QListWidget* helpList() const { return m_help; }
    QStackedWidget* stack() const { return m_stack; }

signals:
    void viewLicense();
    void doProductUpdate();
    void loadHtmlFile(const QString& file, const QString& title);
    void changePassword();
    void feedback(const QString& path, const QString& title);
    void about();
    void learnHelp();
    void productInfo();

public slots:
    void onGroup(QListWidgetItem* item);
    void onAccount(QListWidgetItem* item);
    void onShare(QListWidgetItem* item);
    void onHelp(QListWidgetItem* item);
    void onProduct(QListWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum HelpAction { ProductInfoHelp, QuickStartHelp, LearnHelp, FeedbackHelp };
    enum ShareAction { InviteShare, MoreSoftwareShare, CancelAuthorizationShare, WeiboPageShare };

    void setupUi(QWidget* frame);
    QWidget* page(const char* name, QLabel* label, QListWidget* list, QLabel* secondLabel = nullptr,
                  QListWidget* secondList = nullptr);
    void removeEditionEntries();
    void openInvitation();
    void cancelAuthorization();
    void openFeedback();
    static void openAddress(const QString& address);

    QListWidget* m_groups = nullptr;
    QStackedWidget* m_stack = nullptr;
    QListWidget* m_account = nullptr;
    QListWidget* m_product = nullptr;
    QListWidget* m_share = nullptr;
    QListWidget* m_help = nullptr;
    SettingSheetDelegate* m_delegate = nullptr;
};
