#pragma once

#include <QLabel>
#include <QSize>
#include <QString>
#include <QVector>

#include "promptcell.h"

// A label that shows a text as a grid of equal cells, one per character,
// where characters can stay hidden behind empty boxes until revealed. The
// recite card hides a line this way and the dictation card lets the user
// type a word into the boxes.
class QuestionPrompter : public QLabel
{
    Q_OBJECT
public:
    enum State { Open = 0, Right = 1, Wrong = 2 };

    // revealAllOnBuild: every character of a new text is drawn at once.
    explicit QuestionPrompter(bool revealAllOnBuild, QWidget* parent = nullptr);
    ~QuestionPrompter() override;

    virtual void setPromptText(const QString& text);
    virtual void setRevealAll(bool show);

    // Characters that are never hidden: Latin-1, general punctuation,
    // CJK punctuation and full-width forms.
    static bool isShownCharacter(QChar c);

    QVector<PromptCell> cells() const { return m_cells; }
    QSize cellSize() const { return m_cellSize; }
    QString promptText() const { return m_text; }
    bool hiddenLeft() const { return m_hiddenLeft; }
    bool isClickable() const { return m_clickable; }
    void setClickable(bool on) { m_clickable = on; }
    int state() const { return m_state; }
    // Lays the cells out at the current width (and remembers their rects);
    // the index of the cell under the point, or -1.
    int cellAt(const QPoint& point);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    void cellHitted(int index);

public slots:
    virtual void onCellClicked(int index);
    virtual void onFontSizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    // Places every cell in rows at that width: a line break ends a row, a
    // cell that does not fit starts the next one. Returns the rows used.
    int layoutCells(int width, QVector<QRect>* rects) const;
    void updateCellRects();
    QColor stateColour() const;

    QVector<PromptCell> m_cells;
    QSize m_cellSize;
    bool m_hiddenLeft = false;
    bool m_clickable = true;
    QString m_text;
    int m_bottomMargin = 10;
    bool m_revealAllOnBuild = false;
    int m_state = Open;
    // The text with its markup turned into line feeds and removed, as the
    // cells show it.
    QString m_cleanText;

private:
    static QString cleanText(const QString& text);
};
