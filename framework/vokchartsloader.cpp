#include "vokchartsloader.h"

#include <QCoreApplication>
#include <QLabel>

#include "vokcharts.h"
#include "vokpluginlibrary.h"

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
    auto* notice =
        new QLabel(QCoreApplication::translate("VokChartsLoader",
                                               "The chart cannot be shown: the charts library is not available (%1).")
                       .arg(errorString()),
                   parent);
    notice->setObjectName(QStringLiteral("chartUnavailable"));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    return notice;
}
