#pragma once

#include <QMap>
#include <QObject>
#include <QPair>
#include <QReadWriteLock>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include "vokkbase.h"
#include "voksingleton.h"

// The catalogue of kbases: read once from table kbases of the core database
// and answered from memory. Readers on any thread get copies; a server
// update clears the catalogue under the same lock, so nobody keeps a record
// that is being destroyed.
class VokKbases : public QObject, public VokSingleton<VokKbases>
{
    Q_OBJECT
    friend class VokSingleton<VokKbases>;
public:
    int kbaseList();
    QVector<VokKbase> kbases();
    bool contains(int iid);
    VokKbase kbase(int iid);
    int evaluableKbases(QVector<VokKbase>& list);
    bool hasDictBook();
    QString dictBookId(int iid);
    int kbaseKind(int iid);
    // 0 when no kbase matches (no kbase has iid 0).
    int kbaseIdByLanguage(const QString& languageCode, int subType);
    QStringList visibleKbaseIds();

    QMap<int, QString> levelNames(int iid);
    // A rank name of the program's own words in the edition's language;
    // any other name as it stands.
    static QString ownRankName(const QString& name);
    static QString ownKbaseName(const QString& name);
    QString levelName(int iid, int rank);
    int rankOfLevel(int iid, int level);
    QPair<int, int> levelRange(int iid, int rank);
    int rankMinLevel(int iid, int rank);
    QPair<int, int> modeLevelRange(int iid, int mode);

    int reviewInterval(int iid, int level);
    // The interval of a review pattern (userprefs.review_pattern) given by a
    // caller that read it once for many items.
    int reviewInterval(int iid, int level, int reviewPattern);
    // The current user's review pattern.
    static int currentReviewPattern();
    int upgradeStep(int iid, int level);
    int downgradeStep(int iid, int level);
    int targetView(int iid, int level);
    int defaultQuestionType(int iid, int level);

    // Clears the catalogue and writes the rows; catalogueChanged() tells the
    // menus and lists that show the kbases.
    int update(const QVariantList& rows);
    int saveKbase(const QVariantMap& row);
    static void parseSettings(const QByteArray& json, VokKbase& record);

    // The row of the user's review pattern: pattern - 1 for 1 and up, else 0.
    static int schemeRow(int reviewPattern);

signals:
    // The catalogue was cleared for new rows (from the sync thread too).
    void catalogueChanged();

private:
    VokKbases() = default;
    // Loads the catalogue when it is empty; the caller holds no lock.
    void ensureLoaded();
    int loadLocked();
    VokKbase find(int iid);
    static QVector<int> visibleIds(const QStringList& ids);

    QVector<VokKbase> m_kbases;
    QReadWriteLock m_lock;
};
