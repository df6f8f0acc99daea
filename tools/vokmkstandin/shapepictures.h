#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

// The picture book's content: shapes, each named by a word, with a short
// note of what it is and one to three pictures drawn here (the shape filled
// in a strong colour on a pale ground, a different colour per picture). No
// picture carries its word, so a card never shows its own answer.
class ShapePictures
{
public:
    struct Shape
    {
        QString word;
        QString notes;
        int pictures = 1;
    };

    static int count();
    static Shape shape(int index);
    // Picture number (1 to Shape::pictures) of a shape as JPEG bytes; the
    // same bytes on every build.
    static QByteArray jpeg(int index, int number);
    // The colour the shape is filled with in that picture.
    static QColor fill(int index, int number);
};
