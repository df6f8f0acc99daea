/*
 * Reaches through the plot to its layout to align the canvas.
 */
#include "qwtcanvasalign.h"

#include <qwt_plot.h>
#include <qwt_plot_layout.h>

void alignCanvasToScales(QwtPlot* plot)
{
    plot->plotLayout()->setAlignCanvasToScales(true);
}
