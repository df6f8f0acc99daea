#pragma once

class QwtPlot;

// Lets the plot's canvas end where its scales end. Kept in a file of its own:
// Qwt's layout header needs a flag conversion the rest of the build turns off.
void alignCanvasToScales(QwtPlot* plot);
