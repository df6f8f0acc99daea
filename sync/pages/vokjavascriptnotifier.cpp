/*
 * Turns a page's slot call into a signal.
 */
#include "vokjavascriptnotifier.h"

VokJavaScriptNotifier::VokJavaScriptNotifier(QObject* parent)
    : QObject(parent)
{
}

void VokJavaScriptNotifier::notify(const QString& text)
{
    emit signalNotify(text);
}
