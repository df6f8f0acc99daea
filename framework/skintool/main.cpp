/*
 * Runs SkinPainter once over the two folders given as arguments and ends with 0 on success, 1 on
 * errors, 2 on a wrong argument count.
 */
#include <cstdio>

#include <QGuiApplication>

#include "skinpainter.h"

int main(int argc, char** argv)
{
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform, so the variable must be set before it.
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tovskinpaint <skin source folder> <skin target folder>\n");
        return 2;
    }
    SkinPainter painter(args.at(1), args.at(2));
    const bool ok = painter.run();
    for (const QString& error : painter.errors())
        std::fprintf(stderr, "tovskinpaint: %s\n", qPrintable(error));
    return ok ? 0 : 1;
}
