/*
 * Gives pages access to the charts through one library object that all functions here share, so
 * errorString() and isLoaded() speak of the same library that charts() takes its object from.
 */
#include "vokchartsloader.h"

#include <QCoreApplication>

#include "vokcharts.h"
#include "vokpluginlibrary.h"
#include "vokunavailablenotice.h"

namespace {

VokPluginLibrary& library()
{
    static VokPluginLibrary loaded(VokChartsLoader::LibraryName, QStringLiteral("charts library"));
    return loaded;
}

} // namespace

VokCharts* VokChartsLoader::charts()
{
    return library().object<VokCharts>();
}

QString VokChartsLoader::errorString()
{
    return library().errorString();
}

bool VokChartsLoader::isLoaded()
{
    return library().isLoaded();
}

QWidget* VokChartsLoader::createUnavailableNotice(QWidget* parent)
{
    // The class has no tr() of its own; translations are looked up under this context name.
    return new VokUnavailableNotice(
        QCoreApplication::translate("VokChartsLoader",
                                    "The chart cannot be shown: the charts library is not available (%1).")
            .arg(errorString()),
        QStringLiteral("chartUnavailable"), parent);
}
