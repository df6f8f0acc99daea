/*
 * Creates the single frame on first use and deletes it as the application shuts down.
 */
#include "tovsizingframe.h"

#include <QCoreApplication>

namespace {
TovSizingFrame* g_frame = nullptr;

void destroyFrame()
{
    delete g_frame;
    // With the pointer cleared, exists() reports false again instead of vouching for a deleted
    // frame.
    g_frame = nullptr;
}
} // namespace

TovSizingFrame* TovSizingFrame::instance()
{
    if (!g_frame) {
        g_frame = new TovSizingFrame;
        // Widgets must go before the application object does.
        qAddPostRoutine(destroyFrame);
    }
    return g_frame;
}

bool TovSizingFrame::exists()
{
    // Asks without creating the frame, unlike instance().
    return g_frame != nullptr;
}

TovSizingFrame::TovSizingFrame()
    : QFrame(nullptr, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TovSizingFrame"));
    setFrameShape(QFrame::Box);
    setLineWidth(4);
    setAttribute(Qt::WA_TranslucentBackground);
}
