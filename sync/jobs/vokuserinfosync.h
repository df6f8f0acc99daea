#pragma once

#include <QVariantMap>

#include "vokdatasync.h"

// The user information sync: type 8 posts the user's preferences and
// stores the user record of the reply, then goes on with the extended
// information; type 9 does only the extended information: favourite and
// used books, exam and estimate results and the current book go up, the
// server's rows of these tables come back with newer kbases, grades and
// estimate books. Each reply is applied in one transaction (the extended
// one with a second on the core connection for the reference tables); a
// reply that cannot be applied whole changes nothing and fails the job.
class VokUserInfoSync : public VokDataSync
{
    Q_OBJECT
public:
    static constexpr int UserInfoType = 8;
    static constexpr int ExtendedInfoType = 9;

    explicit VokUserInfoSync(int syncType, QObject* parent = nullptr);

    void reset() override;
    void nextStep() override;

    // The two request bodies, for the current user.
    QByteArray userInfoBody();
    QByteArray extendedInfoBody();

private:
    enum Step { Start = 0, UserInfoReply = 3, ExtendedInfoReply = 6 };

    void postExtendedInfo();
    // Reads a JSON reply and applies a success with apply; true when it was
    // applied. Otherwise the run has ended: with the server's error, or
    // with the job error after logging failure.
    bool readReply(bool (VokUserInfoSync::*apply)(const QVariantMap&), const char* failure);
    void readUserInfo();
    void readExtendedInfo();
    bool applyUserInfo(const QVariantMap& reply);
    bool applyExtendedInfo(const QVariantMap& reply);
    bool applyMember(const QString& key, const QVariant& value, const QString& uid);

    int m_step = Start;
    int m_requestTime = 0;
};
