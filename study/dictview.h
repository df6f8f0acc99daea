#pragma once

#include <QColor>
#include <QFrame>
#include <QItemSelection>
#include <QPointer>
#include <QVector>

#include "vokkrecord.h"

class VokKrecordModel;
class DictSearchThread;
class HistoryList;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSplitter;
class QTimer;
class QuestionBase;
class TovLineEdit;

// The working frame of the dictionary page: a search box over a list of the
// dictionary's matching krecords, shown while the user types, beside the
// question card of the chosen one. An empty box lists the user's look-up
// history instead, which can be cleared.
//
// Typing waits 250 ms before it searches, choosing 150 ms before it shows a
// card, so that quick typing and scrolling do no needless work. Prefix
// look-ups run at once; wildcards and expressions run on a worker, and only
// the answer to the newest input is listed.
class DictView : public QFrame
{
    Q_OBJECT
    // The colour of the line under every row; for the skin's style sheet.
    Q_PROPERTY(QColor borderLineColor READ borderLineColor WRITE setBorderLineColor)
public:
    // The number of results listed.
    static constexpr int ResultLimit = 30;
    static constexpr int SearchDelayMs = 250;
    static constexpr int SelectDelayMs = 150;

    explicit DictView(QWidget* parent = nullptr);
    ~DictView() override;

    QColor borderLineColor() const;
    void setBorderLineColor(const QColor& color);

    // Shows one krecord as a card; a history entry (no _id) is looked up
    // first. Nothing found: "empty result!".
    void showKrecord(const VokKrecord& krecord);
    // Looks a krecord of the dictionary book up by _id and shows it.
    void showWord(const QString& id);
    void setHistoryMode(bool on);
    // Puts the hint into the empty box (show) or takes it out again.
    void resetPlaceholder(bool show);
    static QString placeholderText();
    // Empties the search box without starting a search.
    void clearInput();

    bool isSearchPending() const;
    QLabel* searchNote() const { return m_searchNote; }
    DictSearchThread* searcher() const { return m_searcher; }

signals:
    void currentItemChange(const QModelIndex& index);
    // True while the history is listed.
    void showHistory(bool shown);
    // The card's comments button was pressed for its krecord.
    void commentsRequested(const VokKrecord& krecord);

public slots:
    void onClearHistory();
    void onClear();
    void onTextChanged();
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onSearch();
    void onSelectWord();
    void hilightWord();
    void onRankChanged();
    void onMsgClicked(int button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void onSearchFinished(int serial, const QString& text, const QVector<VokKrecord>& results, bool complete);

private:
    void buildForm();
    void buildCardArea();
    void showResults(const QString& text, const QVector<VokKrecord>& results);
    void showCard(const VokKrecord& krecord);
    void onReturnPressed();
    // Enter in the box: the selected row, else the exact hit, else the
    // first match; nothing listed: "empty result!".
    void openChosen();
    // The line above the list: a look-up under way, one that ran out of
    // time, or an expression that cannot be looked up.
    enum class SearchNote { None, Searching, Stopped, InvalidExpression };
    void showSearchNote(SearchNote note, const QString& detail = QString());
    QLineEdit* edit() const;

    TovLineEdit* m_wordEdit = nullptr;
    QSplitter* m_splitter = nullptr;
    QFrame* m_frameHistory = nullptr;
    QPushButton* m_clearHistoryBtn = nullptr;
    QListView* m_listView = nullptr;
    QFrame* m_desc = nullptr;
    VokKrecordModel* m_model = nullptr;
    HistoryList* m_history = nullptr;
    QPointer<QuestionBase> m_card;
    int m_cardType = -1;
    QLabel* m_emptyLabel = nullptr;
    QLabel* m_searchNote = nullptr;
    QTimer* m_searchTimer = nullptr;
    QTimer* m_selectTimer = nullptr;
    DictSearchThread* m_searcher = nullptr;
    // The newest search; answers to older ones are dropped.
    int m_searchSerial = 0;
    bool m_searching = false;
    // The list shows the history, not matches.
    bool m_historyMode = true;
    // Enter came while the look-up still ran: its first match opens.
    bool m_openWhenFound = false;
    // The _id of the first result when its question equals the input.
    QString m_exactId;
};
