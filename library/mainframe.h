#pragma once

#include <QModelIndex>
#include <QString>
#include <QVector>
#include <QWidget>

#include "vokkalvoapp.h"

class AlbumView;
class BookAppView;
class CurrentBookWidget;
class PicturesWallView;
class QFrame;
class VokBookListView;
class VokUserBanner;
class VokUserRemind;
class VokUserinfoStat;

// The home page's panels: the user banner, the learning figures, the day's
// tasks, the current book and, below them, one large panel chosen by
// edition. It forwards the panels' requests as its own signals and refreshes
// them when the user, the current book or the learning data change.
class MainFrame : public QWidget
{
    Q_OBJECT
public:
    // The large lower panel; the numbers are the kinds the editions know.
    enum PanelKind {
        BookAppsPanel = 1,
        BookListPanel = 2,
        PictureWallPanel = 3,
        AlbumPanel = 4,
    };
    Q_ENUM(PanelKind)

    // The app keys ("app_key" of the distribution file) of the editions
    // whose home page shows the picture wall and the album.
    static QString pictureEditionKey() { return QStringLiteral("vok-pictures"); }
    static QString musicEditionKey() { return QStringLiteral("vok-music"); }

    // The panel for an edition: its app key, its app record and the type of
    // the book the record names (0 when there is no such book).
    static PanelKind panelKindFor(const QString& appKey, const VokKalvoApp& record, int bookType);

    // autoLogin false: the lower panel waits hidden for the first login.
    explicit MainFrame(bool autoLogin, QWidget* parent = nullptr);

    VokUserBanner* userBanner() const { return m_banner; }
    VokUserinfoStat* userinfoStat() const { return m_infoStat; }
    VokUserRemind* userRemind() const { return m_remind; }
    CurrentBookWidget* currentBookWidget() const { return m_currentBook; }
    PanelKind panelKind() const { return m_kind; }
    QWidget* lowerPanel() const { return m_panel; }

    // Shows the wall's or the album's next pictures after learning.
    void refreshPanel();
    // Stops the album's sound when another page comes over the home page.
    void pauseAlbum();

signals:
    void showBookSheet();
    void learnClicked();
    void enterAppShortCut(const QVector<QString>& bookIds, const QString& name);
    void bookNotExist(const QString& bookId);
    void enterSubApp(const QModelIndex& index);
    void learnAppBook(const QString& bookId, int count);
    void enterBook(const QString& bookId);
    void showChildBooks(const QString& bookId);
    void showStatBar(const QString& bookId);
    void enterKrecord(const QString& bookId, int id);

public slots:
    void onUserChanged();
    void onUserLearnInfoChanged();
    void onCurrentBookChanged();
    void onKrecordChanged(const QString& id);
    void onLearnBook(const QString& bookId);
    void onLearnAppBook(const QString& bookId, int count);
    void onLoginSucceed();
    void initPanel();

private:
    void setupUi();
    void createLowerPanel(bool autoLogin);
    void connectPanels();
    // The banner, the figures and the day's tasks of the current user.
    void initFigures();

    VokUserBanner* m_banner = nullptr;
    VokUserinfoStat* m_infoStat = nullptr;
    VokUserRemind* m_remind = nullptr;
    CurrentBookWidget* m_currentBook = nullptr;
    QFrame* m_folderFrame = nullptr;
    QWidget* m_panel = nullptr;
    PanelKind m_kind = BookAppsPanel;
};
