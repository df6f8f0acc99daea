#pragma once

#include "voksheet.h"

class QLabel;
class QPushButton;
class QTextEdit;
class VokPackDownloadAgent;

// The page of one pack: its name, description and books, the sizes of its
// book data and voice data, and two toggle buttons that start or stop their
// downloads. A button says so while its part has nothing to download; while
// a request for it is queued or running it is pressed in and shows the
// percent (the bytes so far when the server does not say the length), and a
// click stops it, so a download is never asked for twice; a
// start the sync controller refuses, or a stop it cannot make, puts the
// button back. A download that fails or is cancelled elsewhere releases its
// button, a failure saying so beside it, so the user can start it again.
class VokPackDetailSheet : public VokSheet
{
    Q_OBJECT
public:
    explicit VokPackDetailSheet(QWidget* parent = nullptr);

    // Fills the page for a pack of the catalogue.
    void setPack(int iid);
    int packIid() const { return m_packIid; }
    VokPackDownloadAgent* agent() const { return m_agent; }

    QLabel* nameLabel() const { return m_name; }
    QLabel* packSizeLabel() const { return m_packSize; }
    QLabel* progressLabel() const { return m_progress; }
    QLabel* voiceSizeLabel() const { return m_voiceSize; }
    QLabel* voiceProgressLabel() const { return m_voiceProgress; }
    QLabel* booksCountLabel() const { return m_booksCount; }
    QTextEdit* descriptionEdit() const { return m_descs; }
    QTextEdit* bookListEdit() const { return m_bookList; }
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* voiceButton() const { return m_downloadVoice; }

public slots:
    void onDownload();
    void onDownloadVoice();
    void onSyncPackStarted(int id);
    void onSyncPackFinished(int id);
    void onSyncPackCanceled(int id);
    void onSyncPackFailed(int id);
    void onSyncPackProgress(int id, int percent);
    void onSyncPackReceived(int id, qint64 bytes);

private:
    void buildForm();
    // The button and its progress label for a download id: the book data
    // for the shown pack, the voice data for a negative id; null otherwise.
    QPushButton* buttonFor(int id) const;
    QLabel* progressFor(int id) const;
    // Applies a click of a toggle button; a refused request undoes it.
    void toggle(QPushButton* button, bool voice);
    void showState(QPushButton* button, int state);
    QString buttonText(QPushButton* button);
    static QString percentText(const QString& text, int percent);
    static QString bytesText(const QString& text, qint64 bytes);
    // The button's text with the percent of its download (above 0).
    void showPercent(QPushButton* button, int percent);
    // The same with its bytes so far (above 0), for a download of unknown
    // length.
    void showBytes(QPushButton* button, qint64 bytes);
    // What the agent knows of the running download of a button.
    void showProgress(QPushButton* button, bool voice);

    QLabel* m_name = nullptr;
    QLabel* m_icon = nullptr;
    QPushButton* m_download = nullptr;
    QLabel* m_packSize = nullptr;
    QLabel* m_progress = nullptr;
    QPushButton* m_downloadVoice = nullptr;
    QLabel* m_voiceSize = nullptr;
    QLabel* m_voiceProgress = nullptr;
    QTextEdit* m_descs = nullptr;
    QLabel* m_booksCount = nullptr;
    QTextEdit* m_bookList = nullptr;

    int m_packIid = 0;
    bool m_hasVoicePack = false;
    VokPackDownloadAgent* m_agent = nullptr;
};
