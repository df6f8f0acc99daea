#pragma once

#include <QFrame>

// The outline that a rubber-band resize drags; one for the whole program.
class TovSizingFrame : public QFrame
{
    Q_OBJECT
public:
    static TovSizingFrame* instance();
    static bool exists();

private:
    TovSizingFrame();
};
