#pragma once

#include <QModelIndex>
#include <QString>
#include <QVector>

#include "voksheet.h"

class BookAppView;

// The page that browses inside a folder app: a book apps grid whose back
// button walks up the folders and leaves the page from the level it was
// opened at.
class BookAppSheet : public VokSheet
{
    Q_OBJECT
public:
    explicit BookAppSheet(QWidget* parent = nullptr);

    BookAppView* view() const { return m_view; }

signals:
    void goback();
    void bookNotExist(const QString& bookId);
    void learnBook(const QString& bookId, int count);
    void enterAppShortCut(const QVector<QString>& bookIds, const QString& name);

public slots:
    void onReturnToOrigin();
    void onLearnBook(const QString& bookId, int count);
    // Shows the children of index (the top level for an invalid one).
    void onEnterApp(const QModelIndex& index);
    void slotBackButtonClicked() override;

private:
    void titleFrom(const QModelIndex& index);

    BookAppView* m_view = nullptr;
};
