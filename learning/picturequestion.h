#pragma once

#include <QVector>

#include "questionbase.h"

class ImageFrame;
class QLabel;

// The card of a picture krecord (question type 1): its pictures in the
// picture viewer and its answer, the name of what they show. While learning
// the name stays hidden until the answer is shown; the detail view adds the
// notes and the remember, mark, comments and notebook buttons.
class PictureQuestion : public QuestionBase
{
    Q_OBJECT
public:
    PictureQuestion(int mode, QWidget* parent);

    void createImagePanel(const QSize& size) override;
    void showQuestion() override;
    void showAnswer(bool show, bool withNotes, bool sampleNotes) override;
    void imageFrameAction(int position) override;
    QSize sizeHint() const override;

    // The picture numbers of a notes1 list: items split at ",", empty ones
    // skipped, each read up to its first "(" as a decimal number.
    static QVector<int> pictureNumbers(const QString& notes1);

    ImageFrame* imageFrame() const { return m_imageFrame; }
    QLabel* nameLabel() const { return m_nameLabel; }

signals:
    void imageFrameDoubleClicked(const QString& bookId, int krecordLocalId, int pictureIndex, bool fromThumbnail);

public slots:
    void onImageFrameDoubleClicked(int position);
    void onImageClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildInterface();
    void buildLearning();
    void buildDetail();
    void widenNameLabel();

    ImageFrame* m_imageFrame = nullptr;
    QLabel* m_nameLabel = nullptr;
};
