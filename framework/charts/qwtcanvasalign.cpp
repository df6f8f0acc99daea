#include "qwtcanvasalign.h"

#include <qwt_plot.h>
#include <qwt_plot_layout.h>

void setCanvasMargin(QwtPlot* plot, int margin)
{
    QwtPlotLayout* layout = plot->plotLayout();
    layout->setAlignCanvasToScales(false);
    layout->setCanvasMargin(margin);
}
