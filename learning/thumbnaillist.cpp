/*
 * Shows a krecord's pictures as a row of small copies and reports which row is current. setImages
 * makes one row per picture and fills it at once if the small copy exists; otherwise the row stays
 * empty while the full picture is downloaded or trimmed. Results come back through
 * normalImageAvailable, which queues the trim, and smallImageAvailable, which fills the row. Both
 * compare the krecord id with m_pictures, so late answers for a krecord no longer shown are
 * dropped.
 */
#include "thumbnaillist.h"

#include <QFile>
#include <QHBoxLayout>
#include <QListView>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "cardmedia.h"
#include "imagetrimmer.h"
#include "thumbnaildelegate.h"
#include "thumbnailmodel.h"
#include "vokkrecords.h"

ThumbnailList::ThumbnailList(QWidget* parent)
    : QFrame(parent)
{
    m_model = new ThumbnailModel(this);
    m_view = new QListView(this);
    m_view->setFixedHeight(43);
    m_view->setGridSize(QSize(CellWidth, CellHeight));
    m_view->setFlow(QListView::LeftToRight);
    m_view->setMovement(QListView::Static);
    m_view->setWrapping(false);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->installEventFilter(this);
    // Wheel events arrive at the viewport, not at the view itself.
    m_view->viewport()->installEventFilter(this);
    m_view->setItemDelegate(new ThumbnailDelegate(m_view));
    m_view->setModel(m_model);
    // setModel gives the view its selection model, so this connection has to come after it.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &ThumbnailList::onSmallImgClicked);

    m_prevButton = new QToolButton(this);
    m_prevButton->setObjectName(QStringLiteral("thmumbPrePageBtn"));
    m_prevButton->setToolTip(tr("previous page"));
    m_nextButton = new QToolButton(this);
    m_nextButton->setObjectName(QStringLiteral("thmumbNextPageBtn"));
    m_nextButton->setToolTip(tr("next page"));
    connect(m_prevButton, &QToolButton::clicked, this, &ThumbnailList::scroolToLeft);
    connect(m_nextButton, &QToolButton::clicked, this, &ThumbnailList::scroolToRight);

    auto* layout = new QHBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_prevButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_view);
    layout->addWidget(m_nextButton, 0, Qt::AlignVCenter);
    layout->addStretch();

    // The trimmer emits from its own thread; Qt queues the call, so the slot changes the model in
    // the widget's thread.
    connect(ImageTrimmer::instance(), &ImageTrimmer::imageCropFinished, this, &ThumbnailList::smallImageAvailable);
    connect(CardMedia::instance(), &CardMedia::downLoadFininshed, this, &ThumbnailList::normalImageAvailable);
}

// addJob restarts only a thread that is winding down; one that never ran or has already ended is
// started here.
void ThumbnailList::startTrimmer()
{
    ImageTrimmer* trimmer = ImageTrimmer::instance();
    if (!trimmer->isRunning())
        trimmer->start();
}

// Joins the two parts the delegate splits at the bar: file path and cache key. Picture 2 of
// krecord k7 gets the key thumbnailk7_2. The arg calls act on the suffix alone, so a percent sign
// in the path is left as it is.
void ThumbnailList::setRowText(int row, const QString& thumbnail, int number)
{
    m_model->setData(m_model->index(row),
                     thumbnail + QStringLiteral("|thumbnail%1_%2").arg(m_pictures.krecordId()).arg(number));
}

void ThumbnailList::setImages(const QString& bookId, const QString& krecordId, const QVector<int>& numbers)
{
    CardMedia::instance()->clearDownloadWaiting();
    m_pictures = VokPicturePaths(bookId, krecordId);
    m_numbers = numbers;
    setVisible(numbers.size() > 1);

    // If a row was current, emptying the model emits imgSelected(-1), by which time m_pictures and
    // m_numbers already belong to the new krecord.
    m_model->removeRows(0, m_model->rowCount());
    bool downloadNeeded = false;
    bool trimQueued = false;
    for (int i = 0; i < numbers.size(); ++i) {
        m_model->insertRow(i);
        const int n = numbers.at(i);
        const QString full = m_pictures.full(n);
        if (full.isEmpty()) {
            downloadNeeded = true;
            continue;
        }
        const QString thumbnail = m_pictures.thumbnail(n);
        if (!thumbnail.isEmpty()) {
            setRowText(i, thumbnail, n);
        } else {
            ImageTrimmer::instance()->addJob(full, m_pictures.thumbnailTarget(n), krecordId, n);
            trimQueued = true;
        }
    }
    if (downloadNeeded)
        CardMedia::instance()->downloadImages(VokKrecords::instance()->krecordByUid(bookId, krecordId));
    if (trimQueued)
        startTrimmer();
    layoutStrip();
    updateUIState();
}

void ThumbnailList::smallImageAvailable(const QString&, const QString& target, const QString& key, int id)
{
    // The trimmer answers even when it wrote no picture, hence the check for the file. Number 3
    // fills row 2; numbers below 1 or above the row count are dropped.
    if (key != m_pictures.krecordId() || id <= 0 || id > m_model->rowCount() || !QFile::exists(target))
        return;
    setRowText(id - 1, target, id);
}

void ThumbnailList::normalImageAvailable(const QString& krecordId, int number, bool ok)
{
    if (!ok || krecordId != m_pictures.krecordId() || number < 0)
        return;
    const QString full = m_pictures.full(number);
    const QString target = m_pictures.thumbnailTarget(number);
    if (full.isEmpty() || target.isEmpty() || QFile::exists(target))
        return;
    ImageTrimmer::instance()->addJob(full, target, krecordId, number);
    startTrimmer();
}

void ThumbnailList::layoutStrip()
{
    // 80 pixels are kept out of the cell count. At a width of 500, 420 / 74 gives 5 cells and a
    // view of 374 pixels; 8 pictures then bring up the buttons, 5 do not.
    const int visible = qMax(0, (width() - 80) / CellWidth);
    const int shown = qMin(visible, m_model->rowCount());
    m_view->setFixedWidth(shown * CellWidth + 4);
    const bool paging = m_numbers.size() > shown;
    m_prevButton->setVisible(paging);
    m_nextButton->setVisible(paging);
}

void ThumbnailList::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layoutStrip();
}

void ThumbnailList::onImgSelected(int row)
{
    // setCurrentIndex below also leads to imgSelected, so a receiver may call this slot back; the
    // row is current by then and the call ends here.
    if (row == m_view->currentIndex().row() || row < 0 || row >= m_numbers.size())
        return;
    m_view->setCurrentIndex(m_model->index(row));
    emit imgSelected(row);
    QTimer::singleShot(30, this, &ThumbnailList::updateUIState);
}

void ThumbnailList::scroolToLeft()
{
    const int row = m_view->currentIndex().row();
    if (row > 0)
        onImgSelected(row - 1);
    updateUIState();
}

void ThumbnailList::scroolToRight()
{
    const int row = m_view->currentIndex().row();
    // Without a current row, row is -1 and the step leads to row 0.
    if (row + 1 < m_model->rowCount())
        onImgSelected(row + 1);
    updateUIState();
}

void ThumbnailList::updateUIState()
{
    const int row = m_view->currentIndex().row();
    m_prevButton->setEnabled(row >= 1);
    m_nextButton->setEnabled(row + 1 < m_model->rowCount());
}

void ThumbnailList::onSmallImgClicked(const QModelIndex& current, const QModelIndex&)
{
    emit imgSelected(current.row());
}

bool ThumbnailList::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_view || watched == m_view->viewport()) && event->type() == QEvent::Wheel) {
        // A vertical delta of 0, as from a sideways wheel, also moves right. The event is
        // consumed, so the view does not scroll by itself.
        if (static_cast<QWheelEvent*>(event)->angleDelta().y() < 1)
            scroolToRight();
        else
            scroolToLeft();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
