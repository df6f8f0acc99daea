#pragma once

#include <QColor>
#include <QFrame>
#include <QModelIndex>

class QTreeView;
class VokPackModel;

// The frame of one of the library's pack lists: a tree view of the pack
// model with the book list delegate. A click on a pack asks its owner to
// open that pack's page. The style properties write values every book and
// pack list shares.
class VokPackView : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString kbaseFontSize READ kbaseFontSize WRITE setKbaseFontSize)
    Q_PROPERTY(QString descFontSize READ descFontSize WRITE setDescFontSize)
    Q_PROPERTY(QColor borderLineColor READ borderLineColor WRITE setBorderLineColor)
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor)
public:
    explicit VokPackView(QWidget* parent = nullptr);

    QTreeView* tree() const { return m_tree; }
    // Null until the first start().
    VokPackModel* model() const { return m_model; }

    QString kbaseFontSize() const { return QString(); }
    void setKbaseFontSize(const QString& size);
    QString descFontSize() const { return QString(); }
    void setDescFontSize(const QString& size);
    QColor borderLineColor() const { return Qt::black; }
    void setBorderLineColor(const QColor& color);
    QColor hoverColor() const { return Qt::black; }
    void setHoverColor(const QColor& color);

signals:
    void enterPack(int iid);
    void countChanged(int downloaded, int toDownload);

public slots:
    // Shows the packs of a mode (VokPackModel::Mode).
    void start(int mode);
    void onOpenPack(const QModelIndex& index);
    void onNodeExpanded(const QModelIndex& index);
    void onRefreshRoot();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeView* m_tree = nullptr;
    VokPackModel* m_model = nullptr;
};
