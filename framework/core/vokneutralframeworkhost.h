#pragma once

#include "vokframeworkhost.h"

// The framework's answers while the program installed none, each written
// down beside its question; the first time each is given, it names itself in
// the log (Vok::logUnanswered). Tests derive their fakes from it and override
// what they need.
class VokNeutralFrameworkHost : public VokFrameworkHost
{
public:
    // Empty.
    QString userName(const QString& uid) override;
    QString userEmail(const QString& uid) override;
    QString defaultBookId() override;
    // Nothing recorded.
    void recordCurrentBook(const QString& uid, const QString& bookId) override;
    // Nothing stopped or paused.
    void cancelSpeech() override;
    void pauseAllMedia() override;
    // None.
    QVector<QPair<QString, int>> kbaseIds() override;
    // Cancelled.
    bool chooseFontFamily(QString* family, QWidget* parent) override;
    // No update window.
    QWidget* checkForUpdates(QWidget* window, const VokUpdateRequest& request) override;
};
