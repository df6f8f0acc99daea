#pragma once

#include "vokbook.h"
#include "voksheet.h"

class CurrentBookWidget;
class QAbstractButton;
class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class VokPackDownloadAgent;

// The page on which the user prepares an exam: the current book, the range
// (finished and known items, learned items, all items) and the number of
// questions, and the start. When the pack that holds the book is not
// installed, the choices give way to a panel that downloads it through the
// sync controller's pack download agent, as every page does; a download of
// that pack under way, wherever it was started, shows on its button. The
// range and count the user chose stay for the next exam while the page lives.
class ExamOptionSheet : public VokSheet
{
    Q_OBJECT
public:
    // The question counts offered, in order.
    static constexpr int Counts[] = {25, 50, 100, 200};

    // agent (taken over by the page) drives the pack's download; without
    // one the page makes the program's.
    explicit ExamOptionSheet(QWidget* parent = nullptr, VokPackDownloadAgent* agent = nullptr);

    // Refreshes from the current book (whose kbase then replaces kbiid) and
    // shows the page.
    void showSheet(int kbiid);
    // Offers the exam of the book: its pack's state, its range and counts.
    void setBook(const VokBook& book);

    QString bookId() const { return m_bookId; }
    int kbaseId() const { return m_kbaseId; }
    int range() const { return m_range; }
    int count() const { return m_count; }
    int questionType() const { return m_questionType; }
    int packId() const { return m_packId; }

    QRadioButton* countButton(int count) const;
    QAbstractButton* rangeButton(int range) const;
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* submitButton() const { return m_submit; }
    QFrame* downloadFrame() const { return m_downloadFrame; }
    QFrame* optionFrame() const { return m_optionFrame; }
    QFrame* countFrame() const { return m_countFrame; }
    QLabel* downloadLabel() const { return m_downloadLabel; }
    CurrentBookWidget* bookPanel() const { return m_bookPanel; }
    VokPackDownloadAgent* downloadAgent() const { return m_agent; }

signals:
    void startExam(const QString& bookId, int kbiid, int range, int count, int questionType);
    void showBookSheet();
    void showHistory(const QString& bookId);
    void showStatBar(const QString& bookId);

public slots:
    void onCurrentBookChanged();
    void onMsgClicked(int button) override;
    void onStartExam();
    void onSetQuestionNum(int count);
    void onSetExamRange(int range);
    void onShowHistory();
    void onDownload();
    void onSyncPackStarted(int packId);
    void onSyncPackFinished(int packId);
    void onSyncPackCanceled(int packId);
    void onSyncPackFailed(int packId);
    void onSyncPackProgress(int packId, int percent);
    // A download whose length the server does not say: its bytes so far.
    void onSyncPackReceived(int packId, qint64 bytes);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitTitle();
    void buildForm();
    QFrame* buildDownloadFrame(QWidget* parent);
    QFrame* buildOptionFrame(QWidget* parent);
    void wire();
    void updatePackState();
    void resetDownloadText();
    void inform(const QString& text);

    QString m_title;
    int m_kbaseId = -1;
    int m_count = 0;
    QString m_bookId;
    int m_questionType = 0;
    int m_packId = 0;
    int m_range = 1;
    VokPackDownloadAgent* m_agent = nullptr;

    CurrentBookWidget* m_bookPanel = nullptr;
    QToolButton* m_historyButton = nullptr;
    QFrame* m_downloadFrame = nullptr;
    QLabel* m_downloadLabel = nullptr;
    QPushButton* m_download = nullptr;
    QFrame* m_optionFrame = nullptr;
    QButtonGroup* m_rangeGroup = nullptr;
    QFrame* m_countFrame = nullptr;
    QButtonGroup* m_countGroup = nullptr;
    QPushButton* m_submit = nullptr;
};
