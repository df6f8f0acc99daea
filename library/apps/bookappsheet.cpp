/*
 * Wraps a BookAppView into a page and keeps its title in step with the folder shown. Clicks and
 * the back button travel as signals between page and view, and requests to open books are passed
 * on to whoever listens to the page.
 */
#include "bookappsheet.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>

#include "apppref.h"
#include "bookappview.h"

BookAppSheet::BookAppSheet(QWidget* parent) : VokSheet(parent)
{
    m_view = new BookAppView(this);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    addCenterWidget(frame);

    connect(this, &BookAppSheet::goback, m_view, &BookAppView::onGoback);
    connect(m_view, &BookAppView::returnToOrigin, this, &BookAppSheet::onReturnToOrigin);
    connect(m_view, &BookAppView::enterSubApp, this, &BookAppSheet::onEnterApp);
    connect(m_view, &BookAppView::enterAppShortCut, this, &BookAppSheet::enterAppShortCut);
    connect(m_view, &BookAppView::learnBook, this, &BookAppSheet::onLearnBook);
    connect(m_view, &BookAppView::bookNotExist, this, &BookAppSheet::bookNotExist);
    setToolbarVisible(false);
}

void BookAppSheet::titleFrom(const QModelIndex& index)
{
    if (index.isValid())
        setTitle(index.data(Qt::DisplayRole).toString());
    else
        setTitle(QCoreApplication::translate("MainWindow", "Bookapp List"));
}

void BookAppSheet::onEnterApp(const QModelIndex& index)
{
    titleFrom(index);
    m_view->enter(index);
    // Opened by the main window: going back from this first level closes
    // the page, unless it is the top of the tree.
    if (!isVisible())
        m_view->setOpenedFromTop(!index.isValid());
}

void BookAppSheet::slotBackButtonClicked()
{
    // The view moves during this emit, so rootIndex() below is already the new level.
    emit goback();
    titleFrom(m_view->rootIndex());
}

void BookAppSheet::onReturnToOrigin()
{
    userHide();
}

void BookAppSheet::onLearnBook(const QString& bookId, int count)
{
    // Set before the signal, so that receivers find the book current.
    AppPref::instance()->setCurrentBookId(bookId);
    emit learnBook(bookId, count);
}
