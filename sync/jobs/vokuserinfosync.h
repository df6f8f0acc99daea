#pragma once

#include <QVariantMap>

#include "vokdatasync.h"
#include "vokuploadedrows.h"

// The user information sync: type 8 posts the user's preferences and
// stores the user record of the reply, then goes on with the extended
// information; type 9 does only the extended information: favourite and
// used books, exam and estimate results and the current book go up, the
// server's rows of these tables come back with newer kbases, grades and
// estimate books.
//
// What it promises the user's data:
// - A run is for the user signed in when it starts. It builds its requests
//   from that user's file and writes the replies into that file only,
//   whoever is signed in by the time a reply arrives.
// - A row the user saves, changes or deletes while a request is out stays
//   as the user left it, unsynced, and goes up with the next sync: the
//   server's copy replaces only a local row that is still as it was sent
//   (preferences, favourites and the current book included), and nothing
//   is deleted. A row that was sent and that the reply does not answer
//   keeps its sync value.
// - A reply is checked whole before anything is written (every value of
//   the right type and range, the rows the user's own, a plausible server
//   time, the members the request needs present), and applied in one
//   transaction (the extended one with a second on the core connection for
//   the reference tables). A reply that is wrong anywhere, an error status
//   or no answer changes no row, no flag and no time stamp, and the job
//   fails.
class VokUserInfoSync : public VokDataSync
{
    Q_OBJECT
public:
    static constexpr int UserInfoType = 8;
    static constexpr int ExtendedInfoType = 9;

    explicit VokUserInfoSync(int syncType, QObject* parent = nullptr);

    void reset() override;
    void nextStep() override;

    // The two request bodies, for the user the job took at its start; they
    // also note what was sent, for the reply.
    QByteArray userInfoBody(const QString& uid);
    QByteArray extendedInfoBody(const QString& uid);

private:
    enum Step { Start = 0, UserInfoReply = 3, ExtendedInfoReply = 6 };
    // The rows the extended request carried, by member of the reply.
    struct Upload
    {
        VokUploadedRows favbooks;
        VokUploadedRows usedbooks;
        VokUploadedRows exams;
        VokUploadedRows estvocabs;
        VokUploadedRows currentBook;
        // The members the request carried rows of.
        QStringList kinds;
    };

    void postExtendedInfo();
    // Reads a JSON reply and applies a success with apply; true when it was
    // applied. Otherwise the run has ended: with the server's error, or
    // with the job error after logging failure.
    bool readReply(bool (VokUserInfoSync::*apply)(const QVariantMap&), const char* failure);
    void readUserInfo();
    void readExtendedInfo();
    bool applyUserInfo(const QVariantMap& reply);
    bool checkExtendedInfo(const QVariantMap& reply);
    bool applyExtendedInfo(const QVariantMap& reply);
    bool applyMember(const QString& key, const QVariant& value, bool& bookChosen);

    int m_step = Start;
    int m_requestTime = 0;
    // The last apply failed in its write, not in its check of the reply.
    bool m_writeFailed = false;
    // The user of the run.
    QString m_uid;
    QByteArray m_sentPrefs;
    Upload m_upload;
};
