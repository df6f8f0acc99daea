#pragma once

#include <QFrame>
#include <QModelIndex>
#include <QVector>

#include "vokpicturepaths.h"

class QListView;
class QToolButton;
class ThumbnailModel;

// The one-row strip of small copies of a krecord's pictures under the picture
// viewer, with page buttons. Thumbnails are made from the full pictures by
// the thumbnail thread; missing full pictures are fetched first.
class ThumbnailList : public QFrame
{
    Q_OBJECT
public:
    explicit ThumbnailList(QWidget* parent = nullptr);

    void setImages(const QString& bookId, const QString& krecordId, const QVector<int>& numbers);

    QListView* view() const { return m_view; }
    ThumbnailModel* model() const { return m_model; }
    QToolButton* prevButton() const { return m_prevButton; }
    QToolButton* nextButton() const { return m_nextButton; }

    // A cell of the strip.
    static constexpr int CellWidth = 74;
    static constexpr int CellHeight = 40;

signals:
    void imgSelected(int row);

public slots:
    void onImgSelected(int row);
    void scroolToLeft();
    void scroolToRight();
    void updateUIState();
    void smallImageAvailable(const QString& source, const QString& target, const QString& key, int id);
    void normalImageAvailable(const QString& krecordId, int number, bool ok);
    void onSmallImgClicked(const QModelIndex& current, const QModelIndex& previous);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Fits the view to the number of whole cells the strip's width holds.
    void layoutStrip();
    void setRowText(int row, const QString& thumbnail, int number);
    static void startTrimmer();

    QListView* m_view = nullptr;
    QToolButton* m_prevButton = nullptr;
    QToolButton* m_nextButton = nullptr;
    // The pictures of the krecord shown.
    VokPicturePaths m_pictures;
    QVector<int> m_numbers;
    ThumbnailModel* m_model = nullptr;
};
