#pragma once

#include "vokdatasync.h"

// The book-app sync (type 3): the list of book apps and their pictures,
// each behind its md5 file. A changed list is handed to the book-app table,
// changed pictures land in the apps folder; when anything was installed the
// pages hear bookAppsChanged() and reload their book apps.
class VokAppsSync : public VokDataSync
{
    Q_OBJECT
public:
    static constexpr int SyncType = 3;

    explicit VokAppsSync(QObject* parent = nullptr);

    void reset() override;
    void nextStep() override;

signals:
    // New apps or pictures were installed in this run.
    void bookAppsChanged();

private:
    enum Step { Start = 0, AppsMd5 = 1, AppsZip = 2, ImagesMd5 = 3, ImagesZip = 4 };

    void askImagesMd5();
    void readAppsMd5();
    void readAppsZip();
    void readImagesMd5();
    void readImagesZip();
    void finish();
    QString path(const QString& kind, const QString& extension) const;

    int m_step = Start;
    bool m_changed = false;
};
