/*
 * Gives each framework question an empty, false or null answer, or does nothing, after handing its
 * name and that answer to Vok::logUnanswered, which limits the warning to one per question.
 */
#include "vokneutralframeworkhost.h"

QString VokNeutralFrameworkHost::userName(const QString&)
{
    Vok::logUnanswered("VokFrameworkHost::userName", "empty");
    return QString();
}

QString VokNeutralFrameworkHost::userEmail(const QString&)
{
    Vok::logUnanswered("VokFrameworkHost::userEmail", "empty");
    return QString();
}

QString VokNeutralFrameworkHost::defaultBookId()
{
    Vok::logUnanswered("VokFrameworkHost::defaultBookId", "empty");
    return QString();
}

void VokNeutralFrameworkHost::recordCurrentBook(const QString&, const QString&)
{
    Vok::logUnanswered("VokFrameworkHost::recordCurrentBook", "nothing recorded");
}

void VokNeutralFrameworkHost::cancelSpeech()
{
    Vok::logUnanswered("VokFrameworkHost::cancelSpeech", "nothing stopped");
}

void VokNeutralFrameworkHost::pauseAllMedia()
{
    Vok::logUnanswered("VokFrameworkHost::pauseAllMedia", "nothing paused");
}

// Empty, so a loop over it does nothing.
QVector<QPair<QString, int>> VokNeutralFrameworkHost::kbaseIds()
{
    Vok::logUnanswered("VokFrameworkHost::kbaseIds", "none");
    return {};
}

// The family pointer is neither read nor written, so the caller's string stays as it was.
bool VokNeutralFrameworkHost::chooseFontFamily(QString*, QWidget*)
{
    Vok::logUnanswered("VokFrameworkHost::chooseFontFamily", "cancelled");
    return false;
}

// Null even when a window is passed in; that window is neither used nor deleted here.
QWidget* VokNeutralFrameworkHost::checkForUpdates(QWidget*, const VokUpdateRequest&)
{
    Vok::logUnanswered("VokFrameworkHost::checkForUpdates", "no update window");
    return nullptr;
}
