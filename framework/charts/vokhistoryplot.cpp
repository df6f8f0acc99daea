#include "vokhistoryplot.h"

#include <algorithm>

#include <QPen>
#include <QPolygonF>

#include <qwt_plot_curve.h>
#include <qwt_plot_textlabel.h>
#include <qwt_symbol.h>

#include "historydraw.h"

VokHistoryPlot::VokHistoryPlot(QWidget* parent)
    : QwtPlot(parent)
{
    setObjectName(QStringLiteral("vokHistoryPlot"));
    // The page holds the plot without margins: the plot keeps its labels off
    // the page's edges itself.
    setContentsMargins(12, 14, 20, 8);
    setCanvasBackground(Qt::white);
    // The title names the curve to whoever finds it on the plot; no legend
    // shows it.
    m_curve = new QwtPlotCurve(QStringLiteral("history"));
    m_curve->setRenderHint(QwtPlotItem::RenderAntialiased);
    m_curve->setPen(QPen(QBrush(Qt::blue), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    m_curve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::yellow), QPen(Qt::red, 2), QSize(8, 8)));
    m_curve->attach(this);
    m_emptyNote = new QwtPlotTextLabel;
    m_emptyNote->setTitle(QStringLiteral("empty"));
    QwtText note(tr("No records yet"));
    note.setColor(QColor(118, 118, 118));
    m_emptyNote->setText(note);
    setData(Records());
}

VokHistoryPlot::~VokHistoryPlot()
{
    // Attached, the plot deletes it with its other items.
    if (!m_emptyNote->plot())
        delete m_emptyNote;
}

void VokHistoryPlot::setData(const Records& records)
{
    m_times.clear();
    QPolygonF points;
    int largest = 0;
    const int n = records.size();
    for (int k = n - 1; k >= 0; --k) {
        const QPair<uint, int>& record = records.at(k);
        points << QPointF(n - 1 - k, record.second);
        m_times << record.first;
        largest = std::max(largest, record.second);
    }
    m_curve->setSamples(points);
    if (n == 0)
        m_emptyNote->attach(this);
    else
        m_emptyNote->detach();
    // The plot owns its scale draw and deletes the one it replaces.
    setAxisScaleDraw(QwtPlot::xBottom, new HistoryDraw(m_times));
    // Half a step on each side: the first and the last record (a single one
    // too) stand inside the plot, not on its frame.
    setAxisScale(QwtPlot::xBottom, -0.5, dateAxisTop(n), 1);
    setAxisScale(QwtPlot::yLeft, 0, valueAxisTop(largest));
    replot();
}

int VokHistoryPlot::valueAxisTop(int largest)
{
    if (largest <= 0)
        return 100;
    const int unit = largest <= 100 ? 10 : largest <= 1000 ? 100 : 1000;
    return (largest + unit - 1) / unit * unit;
}

double VokHistoryPlot::dateAxisTop(int count)
{
    return std::max(0, count - 1) + 0.5;
}
