#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;
class VokPackDownloadAgent;

// The header of a book's page: the book's name and facts, the favourite
// toggle, Learn, Play, Read Book and the downloads of the book's pack and
// voice pack with their progress, the pack's description with its sizes and
// the book's introduction. A checked download button means its download is
// queued or running; a refused start or stop puts the button back. The
// downloads go through the pack download agent of the sync controller; a
// test hands the bar its own.
class VokBookBarView : public QFrame
{
    Q_OBJECT
public:
    // Pixels kept free right of the elided title.
    static constexpr int TitleSlack = 6;

    // agent (taken over by the bar) drives the book's downloads; without
    // one the bar makes the program's on first need.
    explicit VokBookBarView(QWidget* parent = nullptr, VokPackDownloadAgent* agent = nullptr);

    void setBook(const QString& bookId);
    void updateInfoLine();

    QString bookId() const { return m_bookId; }
    int packId() const { return m_packId; }
    VokPackDownloadAgent* agent() const { return m_agent; }

signals:
    void learn();
    void play();
    void read();
    void favoriteChanged();
    void syncPackFinished();

public slots:
    void onFavorite();
    void onLearn();
    void onDownload();
    void onDownloadVoice();
    void onSyncPackStarted(int packId);
    void onSyncPackFinished(int packId);
    void onSyncPackCanceled(int packId);
    void onSyncPackProgress(int packId, int percent);
    // A download whose length the server does not say: its bytes so far.
    void onSyncPackReceived(int packId, qint64 bytes);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void adoptAgent(VokPackDownloadAgent* agent);
    QPushButton* addButton(QWidget* parent, const char* name, const QString& text, bool checkable);
    void toggleDownload(QPushButton* button, bool voice);
    void setDownloadState(QPushButton* button, int state, bool voice);
    void fillPackLabels();
    void hidePackLabelsWhenDone();
    void updateButtonFrame();
    void elideTitle();
    void setFavoriteTip(bool favorite);
    static QString downloadTitle(bool voice);

    QString m_bookId;
    int m_packId = 0;
    QLabel* m_title = nullptr;
    QLabel* m_facts = nullptr;
    QToolButton* m_fav = nullptr;
    QPushButton* m_learn = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_read = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_downloadVoice = nullptr;
    QLabel* m_pack = nullptr;
    QLabel* m_packSize = nullptr;
    QLabel* m_introTitle = nullptr;
    QLabel* m_intro = nullptr;
    QFrame* m_buttonFrame = nullptr;
    VokPackDownloadAgent* m_agent = nullptr;
};
