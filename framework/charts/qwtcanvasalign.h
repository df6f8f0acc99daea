#pragma once

class QwtPlot;

// Lets the plot's canvas reach margin pixels beyond the ends of its scales,
// so that a mark on the first or last value, or on the lowest or highest,
// is drawn whole. Kept in a file of its own: Qwt's layout header needs a flag
// conversion the rest of the build turns off.
void setCanvasMargin(QwtPlot* plot, int margin);
