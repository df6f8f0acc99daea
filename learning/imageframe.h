#pragma once

#include <QFrame>
#include <QMap>
#include <QPixmap>
#include <QVector>

class ImagePanel;
class QLabel;
class QScrollArea;
class ThumbnailList;

// Shows the pictures of one krecord one at a time, with the thumbnail strip
// below, a name and, in its detail form, the krecord's notes. Missing
// pictures are fetched; loaded ones are kept until the viewer is hidden or
// gets other pictures.
class ImageFrame : public QFrame
{
    Q_OBJECT
public:
    ImageFrame(QWidget* parent, bool withName, bool detail);
    ~ImageFrame() override;

    // The existing file of picture number of a krecord in the book folders;
    // kind 0 the thumbnail, 1 the full picture. Empty when there is none, for
    // another kind, and for ids that could leave the book folders. The paths
    // themselves are VokPicturePaths'.
    static QString imagePath(const QString& bookId, const QString& krecordId, int number, int kind);
    // The picture's path relative to a book folder (kind 0 or 1); empty for
    // another kind or unsafe ids.
    static QString relativePath(const QString& bookId, const QString& krecordId, int number, int kind);

    void setTexts(const QString& name, const QString& notes);
    void setImages(const QString& bookId, const QString& krecordId, const QVector<int>& numbers, int start);
    void setMouseAreaTracking(bool on);
    void setWheelEnabled(bool on) { m_wheelEnabled = on; }

    ThumbnailList* thumbList() const { return m_thumbList; }
    ImagePanel* panel() const { return m_panel; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* notesLabel() const { return m_notesLabel; }
    QFrame* container() const { return m_container; }
    int current() const { return m_current; }
    QVector<int> numbers() const { return m_numbers; }
    int cachedCount() const { return m_cache.size(); }

signals:
    void imageShown(int position);
    void previewFinished(bool atEnd);
    void imageFrameDoubleClicked(int position);
    void progressChanged(const QString& text);
    void imgclicked();

public slots:
    void switchTo(int position);
    void onImageFrameDoubleClicked();
    void onMouseInImageArea();
    void onMouseOutImageArea();
    void showNextImg();
    void showPreImg();
    void onClickInImageArea();
    void openCurrentImg();
    void imgPanelSizeChanged(int w, int h);
    void normalImageAvailable(const QString& krecordId, int number, bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildPlain();
    void buildDetail();
    void showImage(const QString& path, int position);

    ThumbnailList* m_thumbList = nullptr;
    ImagePanel* m_panel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_notesLabel = nullptr;
    bool m_mouseAreaTracking = false;
    int m_current = -1;
    bool m_wheelEnabled = false;
    QFrame* m_container = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QMap<int, QPixmap> m_cache;
    QString m_krecordId;
    QString m_bookId;
    QVector<int> m_numbers;
};
