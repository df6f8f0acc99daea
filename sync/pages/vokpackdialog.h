#pragma once

#include "tovdialog.h"

class QAbstractButton;
class QDialogButtonBox;
class QLabel;

// Downloads the dictionary pack (pack 1) with its progress in a small
// dialog, without a close button while it downloads; a failure offers Retry
// and the close button. Once the pack is installed it indexes the
// questions of its krecords off the GUI thread, then emits finished() and
// closes.
class VokPackDialog : public TovDialog
{
    Q_OBJECT
public:
    explicit VokPackDialog(QWidget* parent = nullptr);

    // Asks the sync controller for the pack, with the buttons disabled.
    void start();
    int packIid() const { return m_packIid; }
    QLabel* tipLabel() const { return m_tip; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }

    // Adds the question index to the pack database at path; false (logged)
    // when it could not be made.
    static bool createQuestionIndex(const QString& path);

signals:
    void finished();

public slots:
    void onBtnClicked(QAbstractButton* button);
    void onSyncPackFinished(int id);
    void onSyncPackFailed(int id);
    void onSyncPackProgress(int id, int percent);
    // A download whose length the server does not say: its bytes so far.
    void onSyncPackReceived(int id, qint64 bytes);

private:
    void requestPack();
    void indexDone();

    QDialogButtonBox* m_buttons = nullptr;
    QLabel* m_tip = nullptr;
    int m_packIid = 1;
    bool m_indexing = false;
};
