#include "vokframeworkhost.h"

QString VokFrameworkHost::userName(const QString&)
{
    Vok::logUnanswered("VokFrameworkHost::userName", "empty");
    return QString();
}

QString VokFrameworkHost::userEmail(const QString&)
{
    Vok::logUnanswered("VokFrameworkHost::userEmail", "empty");
    return QString();
}

QString VokFrameworkHost::defaultBookId()
{
    Vok::logUnanswered("VokFrameworkHost::defaultBookId", "empty");
    return QString();
}

void VokFrameworkHost::recordCurrentBook(const QString&, const QString&)
{
    Vok::logUnanswered("VokFrameworkHost::recordCurrentBook", "nothing recorded");
}

void VokFrameworkHost::cancelSpeech()
{
    Vok::logUnanswered("VokFrameworkHost::cancelSpeech", "nothing stopped");
}

void VokFrameworkHost::pauseAllMedia()
{
    Vok::logUnanswered("VokFrameworkHost::pauseAllMedia", "nothing paused");
}

QVector<QPair<QString, int>> VokFrameworkHost::kbaseIds()
{
    Vok::logUnanswered("VokFrameworkHost::kbaseIds", "none");
    return {};
}

QObject* VokFrameworkHost::accountController()
{
    Vok::logUnanswered("VokFrameworkHost::accountController", "none");
    return nullptr;
}

bool VokFrameworkHost::chooseFontFamily(QString*, QWidget*)
{
    Vok::logUnanswered("VokFrameworkHost::chooseFontFamily", "cancelled");
    return false;
}

QWidget* VokFrameworkHost::checkForUpdates(QWidget*, const VokUpdateRequest&)
{
    Vok::logUnanswered("VokFrameworkHost::checkForUpdates", "no update window");
    return nullptr;
}
