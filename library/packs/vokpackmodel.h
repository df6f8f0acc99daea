#pragma once

#include <QVector>

#include "vokabstractmodel.h"
#include "vokpacks.h"

class QTextCodec;

// The packs of the catalogue in two lists, as the library's pack pages show
// them: list 0 the packs whose book data is on disk, list 1 the others
// (kbase voice packs are in neither). Rows are in name order. A row tells
// the delegate its name, a one-line summary and its state: the percent of a
// running download, -1 while it is to download, -2 when a newer version
// waits. It follows the sync controller's pack signals, so a finished
// download moves its pack from list 1 to list 0.
class VokPackModel : public VokAbstractModel
{
    Q_OBJECT
public:
    // Which rows the model shows.
    enum Mode { AllPacks = -1, Downloaded = 0, ToDownload = 1 };

    explicit VokPackModel(QObject* parent = nullptr);

    // Sorts packs by the bytes of their names in the GBK encoding (the order
    // of the Chinese phonetic dictionary); without the codec, by the
    // locale's collation.
    static void sortByName(QVector<VokPack>& packs, QTextCodec* codec);
    // The GBK codec, or null when this Qt has none.
    static QTextCodec* nameCodec();
    // A row's height at a skin font size level.
    static int rowHeight(int fontSizeLevel);

    int mode() const { return m_mode; }
    void setMode(int mode);
    void reload();
    int packIid(const QModelIndex& index) const;
    int downloadedCount() const { return m_lists[0].size(); }
    int toDownloadCount() const { return m_lists[1].size(); }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isBookIndex(const QModelIndex& index) const override;
    const VokBook& bookAt(const QModelIndex& index) const override;

signals:
    void countChanged(int downloaded, int toDownload);

public slots:
    void onSyncPackStarted(int id);
    void onSyncPackFinished(int id);
    void onSyncPackCanceled(int id);
    void onSyncPackProgress(int id, int percent);

private:
    bool hasBookData(int iid) const;
    // The row of the pack in a list; -1 when it is not there.
    int rowOf(int list, int iid) const;
    // The index of a list's row for signals; invalid when the list is not
    // the one shown (mode -1 finds it among all packs).
    QModelIndex indexFor(int list, int row) const;
    QVariant packState(const VokPack& pack) const;

    QVector<VokPack> m_packs;
    QVector<int> m_lists[2];
    int m_mode = Downloaded;
};
