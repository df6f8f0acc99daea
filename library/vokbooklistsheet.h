#pragma once

#include <QModelIndex>
#include <QString>
#include <QVector>

#include "vokbook.h"
#include "voksheet.h"

class BookAppView;
class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QVBoxLayout;
class VokBookListView;
class VokPackView;

// The library page: six view buttons (book apps; all, used and favourite
// books by kbase; the notebook; the packs) over the frame of the chosen
// view, which it remembers per user. The same page shows one collection
// (its sub-books with the book's header bar and learn chart) or a list of
// books the main window hands in. It forwards what its views ask for; the
// main window opens the pages.
//
// In choose mode (browse mode off) the list serves to pick the current
// book: the Notebook view makes the notebook current and closes the page.
class VokBookListSheet : public VokSheet
{
    Q_OBJECT
public:
    enum View {
        BookAppsView = 0,
        AllBooksView = 1,
        UsedBooksView = 2,
        FavoriteBooksView = 3,
        NotebookView = 4,
        PacksView = 5,
        // A page that shows only what the caller puts in.
        BareView = 6,
    };

    VokBookListSheet(QWidget* parent, const QString& parentBookId, int view);

    void restoreView();
    void setBookIds(const QVector<QString>& ids, const QString& title);
    void refreshNotebook();

    static bool isBrowseMode();
    // Set by the main window on every opening of the library page.
    static void setBrowseMode(bool browse);

    int view() const { return m_view; }
    QString parentBookId() const { return m_parentBookId; }
    VokBookListView* bookListView() const { return m_bookList; }
    VokBookListView* notebookView() const { return m_notebookList; }
    QListWidget* kbaseList() const { return m_kbaseList; }
    QListWidget* packGroupList() const { return m_packGroupList; }
    QButtonGroup* viewButtons() const { return m_buttons; }
    // The frame shown under the buttons.
    QWidget* shownFrame() const;

signals:
    void enterBook(const QString& bookId);
    void showChildBooks(const QString& bookId);
    void learn();
    void play(const QString& bookId, int kbiid, int rank, int count);
    void showStatBar(const QString& bookId);
    void enterPack(int packId);
    void enterSubApp(const QModelIndex& index);
    void bookNotExist(const QString& bookId);
    void learnBook(const QString& bookId, int kbiid);
    void enterAppShortCut(const QVector<QString>& ids, const QString& title);
    void favoriteChanged();
    void readBook(const QString& bookId);
    void rankClicked(const QString& bookId, int kbiid, int rank, int count);

public slots:
    void onRefreshFavorite();
    void onChangeView(int view);
    void onRankChanged();
    void onKbaseChanged(QListWidgetItem* item);
    void onPackGroupChanged(QListWidgetItem* item);
    void onPackCountChanged(int downloaded, int undownloaded);
    void slotBackButtonClicked() override;

private:
    void buildButtons();
    void buildBookFrame();
    void buildBookAppFrame();
    void buildPackFrame();
    void buildNotebookView();
    void forwardListSignals(VokBookListView* view);
    void showFrame(QWidget* frame);
    // The kbase filter: all books, then each kbase of the catalogue.
    void fillKbaseList();
    int currentKbase() const;
    static QString filterKey();
    // Whether the current user has a notebook (the visitor has none).
    static bool hasNotebook();
    void updateNotebookButton();

    QFrame* m_bookFrame = nullptr;
    VokBookListView* m_bookList = nullptr;
    QListWidget* m_kbaseList = nullptr;
    QFrame* m_bookAppFrame = nullptr;
    BookAppView* m_bookApps = nullptr;
    QFrame* m_packFrame = nullptr;
    VokPackView* m_packView = nullptr;
    QListWidget* m_packGroupList = nullptr;
    VokBookListView* m_notebookList = nullptr;
    QButtonGroup* m_buttons = nullptr;
    int m_view = 0;
    QString m_parentBookId;
    QVBoxLayout* m_layout = nullptr;
};
