/*
 * Shows the pictures of one krecord, one at a time, in a panel with a thumbnail list. setImages()
 * stores the ids and picture numbers, and all paging ends in switchTo(), which shows a local file
 * or asks CardMedia for a download that normalImageAvailable() picks up. m_current is a position
 * in m_numbers, not a picture number, and is -1 while nothing is chosen. Name label, notes label
 * and scroll area exist only in some layouts, so they are tested before use.
 */
#include "imageframe.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "apppref.h"
#include "cardmedia.h"
#include "cardskin.h"
#include "imagepanel.h"
#include "thumbnaillist.h"
#include "vokcontent.h"
#include "vokpicturepaths.h"
#include "vokdatautils.h"
#include "vokwidgetutils.h"

QString ImageFrame::relativePath(const QString& bookId, const QString& krecordId, int number, int kind)
{
    // Only kinds 0 and 1 are known; another value gives an empty path.
    if (kind != 0 && kind != 1)
        return QString();
    return VokPicturePaths(bookId, krecordId).relative(number, kind == 0);
}

QString ImageFrame::imagePath(const QString& bookId, const QString& krecordId, int number, int kind)
{
    if (kind != 0 && kind != 1)
        return QString();
    return VokPicturePaths(bookId, krecordId).existing(number, kind == 0);
}

ImageFrame::ImageFrame(QWidget* parent, bool withName, bool detail)
    : QFrame(parent)
{
    // Read once here: onMouseInImageArea() looks at this property, so a later change of the
    // preference does not reach an existing frame.
    setProperty("krecord_sheet", AppPref::instance()->value(QStringLiteral("krecord_sheet")));
    if (withName) {
        m_nameLabel = new QLabel(this);
        m_nameLabel->setObjectName(QStringLiteral("picture_name"));
        m_nameLabel->setAlignment(Qt::AlignHCenter);
        m_nameLabel->setWordWrap(true);
    }
    m_panel = new ImagePanel(this);
    m_panel->setObjectName(QStringLiteral("imgPanel"));
    connect(m_panel, &ImagePanel::imgclicked, this, &ImageFrame::imgclicked);
    // The frame pages on the panel's wheel events and fits the notes on its resize events.
    m_panel->installEventFilter(this);
    m_thumbList = new ThumbnailList(this);
    if (detail)
        buildDetail();
    else
        buildPlain();
}

ImageFrame::~ImageFrame()
{
    CardMedia::instance()->clearDownloadWaiting();
}

void ImageFrame::buildPlain()
{
    auto* panelContainer = new QFrame(this);
    panelContainer->setObjectName(QStringLiteral("imagePanelContainer"));
    auto* panelLayout = new QVBoxLayout(panelContainer);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_panel, 1);
    if (m_nameLabel)
        panelLayout->addWidget(m_nameLabel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panelContainer, 1);
    layout->addWidget(m_thumbList);
    // Only this layout passes on double clicks; buildDetail() makes no such connection.
    connect(m_panel, &ImagePanel::imgDoubleclicked, this, &ImageFrame::onImageFrameDoubleClicked);
}

void ImageFrame::buildDetail()
{
    // Made only in the detail layout, like the scroll area, so both stay null in a plain frame.
    m_notesLabel = new QLabel(this);
    m_notesLabel->setObjectName(QStringLiteral("imageNotesEdit"));
    m_notesLabel->setWordWrap(true);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setFrameStyle(QFrame::NoFrame);
    // The container follows the width of the viewport, so with the horizontal bar off, long notes
    // wrap and scroll downwards.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0)"));

    auto* top = new QFrame;
    top->setObjectName(QStringLiteral("imageFrame_topContainer"));
    auto* image = new QFrame(top);
    image->setObjectName(QStringLiteral("imageContainer"));
    auto* nameFrame = new QFrame(image);
    nameFrame->setObjectName(QStringLiteral("imageNameContainer"));
    auto* nameLayout = new QVBoxLayout(nameFrame);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    if (m_nameLabel)
        nameLayout->addWidget(m_nameLabel);
    auto* panelFrame = new QFrame(image);
    panelFrame->setObjectName(QStringLiteral("imagePanelContainer"));
    auto* panelLayout = new QVBoxLayout(panelFrame);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    panelLayout->addWidget(m_panel);
    auto* imageLayout = new QVBoxLayout(image);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->addWidget(nameFrame);
    imageLayout->addWidget(panelFrame, 1);
    imageLayout->addWidget(m_thumbList);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(image);

    m_container = new QFrame;
    m_container->setObjectName(QStringLiteral("imageFrameContainer"));
    m_container->setFrameStyle(QFrame::NoFrame);
    auto* containerLayout = new QVBoxLayout(m_container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    // The layout makes m_container the parent of top, and setWidget() gives the container to the
    // scroll area, so all of it is deleted with this frame.
    containerLayout->addWidget(top);
    containerLayout->addWidget(m_notesLabel);
    m_scrollArea->setWidget(m_container);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
}

void ImageFrame::setTexts(const QString& name, const QString& notes)
{
    if (m_nameLabel)
        m_nameLabel->setText(name);
    // Notes without an html tag are wrapped in one, so that the label takes them as rich text.
    if (m_notesLabel)
        m_notesLabel->setText(notes.contains(QLatin1String("<html>")) ? notes
                                                                      : QStringLiteral("<html>%1</html>").arg(notes));
}

void ImageFrame::setImages(const QString& bookId, const QString& krecordId, const QVector<int>& numbers, int start)
{
    // Comes first, so that it cannot affect the download switchTo() may ask for at the end.
    CardMedia::instance()->clearDownloadWaiting();
    m_bookId = bookId;
    m_krecordId = krecordId;
    m_numbers = numbers;
    // Both links are cut while the list is refilled, so a selection it signals cannot reach
    // switchTo() with half the state replaced. Cutting them also keeps repeated calls from
    // connecting twice.
    disconnect(m_thumbList, &ThumbnailList::imgSelected, this, &ImageFrame::switchTo);
    disconnect(this, &ImageFrame::imageShown, m_thumbList, &ThumbnailList::onImgSelected);
    // The cache is keyed by position, and the same position now means another picture.
    m_cache.clear();
    // Makes switchTo() treat the start as a change, even if the old set was at the same position.
    m_current = -1;
    // A start out of range falls back to the first picture. With an empty list switchTo(0) returns
    // at once and m_current stays -1.
    if (start < 0 || start >= numbers.size())
        start = 0;
    m_thumbList->setImages(bookId, krecordId, numbers);
    connect(m_thumbList, &ThumbnailList::imgSelected, this, &ImageFrame::switchTo);
    connect(this, &ImageFrame::imageShown, m_thumbList, &ThumbnailList::onImgSelected);
    switchTo(start);
}

void ImageFrame::setMouseAreaTracking(bool on)
{
    m_mouseAreaTracking = on;
    // Disconnecting first means that turning tracking on twice still gives one call per signal.
    disconnect(m_panel, &ImagePanel::mouseInImageArea, this, &ImageFrame::onMouseInImageArea);
    disconnect(m_panel, &ImagePanel::mouseOutImageArea, this, &ImageFrame::onMouseOutImageArea);
    disconnect(m_panel, &ImagePanel::clickInImageArea, this, &ImageFrame::onClickInImageArea);
    if (!on)
        return;
    connect(m_panel, &ImagePanel::mouseInImageArea, this, &ImageFrame::onMouseInImageArea);
    connect(m_panel, &ImagePanel::mouseOutImageArea, this, &ImageFrame::onMouseOutImageArea);
    connect(m_panel, &ImagePanel::clickInImageArea, this, &ImageFrame::onClickInImageArea);
}

void ImageFrame::switchTo(int position)
{
    if (position < 0 || position >= m_numbers.size())
        return;
    // Choosing the current position again loads nothing and signals nothing; it only scrolls back
    // to the top.
    if (position != m_current) {
        const int number = m_numbers.at(position);
        const QString path = imagePath(m_bookId, m_krecordId, number, 1);
        if (!path.isEmpty()) {
            showImage(path, position);
        } else {
            m_panel->showLoading();
            CardMedia* media = CardMedia::instance();
            // Removed before it is added, so several pictures waiting in turn still leave a single
            // connection.
            disconnect(media, &CardMedia::downLoadFininshed, this, &ImageFrame::normalImageAvailable);
            connect(media, &CardMedia::downLoadFininshed, this, &ImageFrame::normalImageAvailable);
            media->downloadImage(m_bookId, m_krecordId, number);
        }
        // Set even while the picture is loading, because normalImageAvailable() compares against
        // it when the download ends.
        m_current = position;
        emit imageShown(position);
    }
    if (m_scrollArea)
        m_scrollArea->ensureVisible(0, 0, 50, 50);
}

void ImageFrame::showImage(const QString& path, int position)
{
    // Tested ahead of the cache: an empty path or a deleted file leaves the panel as it is, even
    // if the picture is cached.
    if (!QFile::exists(path))
        return;
    auto cached = m_cache.constFind(position);
    QPixmap picture;
    if (cached != m_cache.constEnd()) {
        picture = cached.value();
    } else {
        picture = ImagePanel::loadPicture(path);
        m_cache.insert(position, picture);
    }
    m_panel->setImage(picture);
}

void ImageFrame::normalImageAvailable(const QString& krecordId, int number, bool ok)
{
    // CardMedia is shared, so the result may belong to another krecord.
    if (!ok || krecordId != m_krecordId)
        return;
    // Translates the picture number into a position: with numbers 3, 5 and 8, number 5 is position
    // 1 and is shown only if m_current is still 1. A result for another position is passed over,
    // and switchTo() looks for its file when the user gets there.
    const int position = m_numbers.indexOf(number);
    if (position >= 0 && position == m_current)
        showImage(imagePath(m_bookId, krecordId, number, 1), position);
}

void ImageFrame::onImageFrameDoubleClicked()
{
    emit imageFrameDoubleClicked(m_current);
}

void ImageFrame::onMouseInImageArea()
{
    setCursor(Qt::ArrowCursor);
    // Cleared first, so a tip set near an edge does not linger when the cursor moves to the
    // middle.
    setToolTip(QString());
    if (property("krecord_sheet").toBool()) {
        // The panel's rectangle in this frame's coordinates, so an offset
        // panel is measured where it is.
        const QRect area(m_panel->mapTo(this, QPoint(0, 0)), m_panel->size());
        const QPoint cursor = mapFromGlobal(QCursor::pos());
        // With the panel from x = 100 to 499, a cursor at 130 is 30 pixels from the left and gets
        // the PageUp tip, one at 470 is 29 from the right and gets PageDown. The left side wins in
        // a panel narrow enough for both.
        if (qAbs(cursor.x() - area.left()) <= 40)
            setToolTip(tr("hotKey: Ctrl + PageUp"));
        else if (qAbs(area.right() - cursor.x()) <= 40)
            setToolTip(tr("hotKey: Ctrl + PageDown"));
    }
    // A single picture has nothing to page to and keeps the plain cursor.
    if (m_numbers.size() > 1) {
        const QPixmap arrow(CardSkin::filePath(QStringLiteral("arrow_right.png")));
        if (!arrow.isNull())
            setCursor(QCursor(arrow));
    }
}

void ImageFrame::onMouseOutImageArea()
{
    setCursor(Qt::ArrowCursor);
}

void ImageFrame::showNextImg()
{
    // In an empty frame both sides are -1, so this reports the end too.
    if (m_current == m_numbers.size() - 1)
        emit previewFinished(true);
    else
        switchTo(m_current + 1);
}

void ImageFrame::showPreImg()
{
    // Covers the first picture as well as the -1 of an empty frame.
    if (m_current < 1)
        emit previewFinished(false);
    else
        switchTo(m_current - 1);
}

void ImageFrame::onClickInImageArea()
{
    // Clicks go round, unlike showNextImg(): with three pictures, a click at position 2 leads back
    // to 0 and previewFinished is not sent.
    if (m_current + 1 >= m_numbers.size())
        switchTo(0);
    else
        switchTo(m_current + 1);
}

void ImageFrame::openCurrentImg()
{
    if (m_current < 0 || m_current >= m_numbers.size())
        return;
    // Empty when there is no local file yet, and then nothing is opened.
    const QString path = imagePath(m_bookId, m_krecordId, m_numbers.at(m_current), 1);
    if (!path.isEmpty())
        Vok::openOutside(QUrl::fromLocalFile(path));
}

void ImageFrame::imgPanelSizeChanged(int w, int h)
{
    // One record for the process: the notes label is fitted again only when
    // something it depends on changed.
    static int lastWidth = 0;
    static int lastHeight = 0;
    static QString lastText;
    if (!m_notesLabel)
        return;
    const QString text = m_notesLabel->text();
    if (w == lastWidth && h == lastHeight && text == lastText)
        return;
    lastWidth = w;
    lastHeight = h;
    lastText = text;
    // w and h only tell whether something changed; the width comes from the frame. A frame of 400
    // gives 392, and qMax keeps a very narrow one from giving a negative width.
    m_notesLabel->setFixedWidth(qMax(0, width() - 8));
}

bool ImageFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel) {
        if (event->type() == QEvent::Wheel && m_wheelEnabled && m_numbers.size() > 1) {
            // A delta of -120 pages forward and one of 120 pages back.
            if (static_cast<QWheelEvent*>(event)->angleDelta().y() < 1)
                showNextImg();
            else
                showPreImg();
            // Consumed here, so the panel does not get the wheel event; a resize goes on to it as
            // usual.
            return true;
        }
        if (event->type() == QEvent::Resize)
            imgPanelSizeChanged(m_panel->width(), m_panel->height());
    }
    return QFrame::eventFilter(watched, event);
}

// Qt calls this for event types from QEvent::User up, so a posted key event must carry such a type
// to arrive here.
void ImageFrame::customEvent(QEvent* event)
{
    // Pages hand their paging keys to the viewer as posted key events.
    if (auto* key = dynamic_cast<QKeyEvent*>(event)) {
        if (key->key() == Qt::Key_PageDown)
            showNextImg();
        else if (key->key() == Qt::Key_PageUp)
            showPreImg();
    }
    QFrame::customEvent(event);
}

void ImageFrame::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Frees the pictures of a hidden frame; showImage() loads them again from their files when
    // needed.
    m_cache.clear();
}
