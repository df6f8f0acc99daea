/*
 * Wraps the item list view in a page: requests of the view are passed on as signals of the same
 * name, and calls from the owner go down to the view. start() has to come first, since it gives
 * the view its list. The page keeps no list data of its own.
 */
#include "krecordsheet.h"

#include <QVBoxLayout>

#include "downloader.h"
#include "vokbooks.h"
#include "vokkrecordmodel.h"
#include "vokkrecordview.h"

KrecordSheet::KrecordSheet(QWidget* parent)
    : VokSheet(parent)
{
    setObjectName(QStringLiteral("krecordSheet"));
    setTitle(tr("book items"));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("bookListFrame"));
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setFrameStyle(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new VokKrecordView(frame);
    layout->addWidget(m_view);
    connect(m_view, &VokKrecordView::enterKrecordItem, this, &KrecordSheet::enterKrecordItem);
    connect(m_view, &VokKrecordView::learn, this, &KrecordSheet::learn);
    connect(m_view, &VokKrecordView::learnRank, this, &KrecordSheet::learnRank);
    connect(m_view, &VokKrecordView::play, this, &KrecordSheet::play);
    connect(m_view, &VokKrecordView::commentsRequested, this, &KrecordSheet::commentsRequested);
    addCenterWidget(frame);
    setToolbarVisible(false);
}

// Without a book id, as for a whole kbase, the general title stands in and no book is looked up.
void KrecordSheet::start(const QString& bookId, int kbiid, int rank, int total)
{
    setTitle(bookId.isEmpty() ? tr("book items") : VokBooks::instance()->bookById(bookId).displayName());
    m_view->start(bookId, kbiid, rank, total);
    m_view->show();
}

void KrecordSheet::onRankChanged()
{
    m_view->onRankChanged();
}

QVector<int> KrecordSheet::rankIds() const
{
    return m_view->model() ? m_view->model()->idsRead() : QVector<int>();
}

// Without a model the cursor is already ended, which matches the empty rankIds(): a caller finds
// nothing more to read.
VokListCursor KrecordSheet::rankIdsEnd() const
{
    return m_view->model() ? m_view->model()->idCursor() : VokListCursor::ended();
}

// The view carries "rankChanged" as a property; while it is unset it reads as false and no signal
// is sent. The signal goes out before the page hides.
void KrecordSheet::closeSheet()
{
    // Pictures still waiting for this list are not fetched any more.
    Downloader::instance()->clearWaiting();
    if (m_view->property("rankChanged").toBool())
        emit markFinished();
    userHide();
}
