#pragma once

#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QString>

#include "vokkrecord.h"
#include "voksheet.h"

class QButtonGroup;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QuestionBase;

class VokKrecordModel;
class VokKrecordSource;

// The item detail page: one item of a list at a time as a full question
// card, with buttons and keys to go to the first, previous, next and last
// item and to play it, and the position over the total beside them. It
// follows the list it was opened from: an item that leaves that list (a
// note removed) leaves the page too.
//
// One card per card type is built on first use and refilled for every item
// of that type. The items come from an item source, read as they are asked
// for.
class DetailKrecordSheet : public VokSheet
{
    Q_OBJECT
    Q_PROPERTY(QString textColor READ textColor WRITE setTextColor)
public:
    enum Button { First = 0, Previous = 1, Play = 2, Next = 3, Last = 4 };
    // The card's place in the detail frame's layout.
    static constexpr int CardPosition = 2;

    // source: where the items come from; null: the program's play
    // controller. The page does not own its source.
    explicit DetailKrecordSheet(QWidget* parent = nullptr, VokKrecordSource* source = nullptr);
    ~DetailKrecordSheet() override;

    // Pages through the list of the index's model from the index's row.
    void showForModel(const QString& bookId, int kbiid, int rank, const QModelIndex& index);
    // Pages through every item of a book from one item (krecordId: its
    // local id; not found: the first item).
    void showForBook(const QString& bookId, int krecordId);

    QString textColor() const { return m_textColor; }
    void setTextColor(const QString& color);

    int currentIndex() const { return m_currentIndex; }
    QWidget* currentCard() const { return m_currentCard; }
    QToolButton* button(int id) const;
    QLabel* progressLabel() const { return m_progressLabel; }
    QVBoxLayout* detailLayout() const { return m_detailLayout; }
    VokKrecordSource* source() const { return m_source; }
    int cachedCardCount() const { return m_cards.size(); }

    void closeSheet() override;

signals:
    void rankChanged();
    void play(int index);
    // The comments action of the card on show, handed on like the list's.
    void commentsRequested(const VokKrecord& krecord);

public slots:
    void onCurrentChanged(int id);
    void onKrecordChanged(const QString& bookId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildButtons(QWidget* bar);
    // Set here, not by style rules, so a disabled step shows faint on every
    // skin (CardSkin::withFaintDisabled).
    void updateIcons();
    void follow(VokKrecordModel* model);
    void showItem(int index);
    void showCard(const VokKrecord& record);
    QuestionBase* cardFor(const VokKrecord& record);
    void placeCard(QWidget* card);
    void updateButtons();
    void updateProgress();
    // More of a long list arrived behind the ids the list held.
    void onIdsChanged();

    bool m_progress = true;
    int m_currentIndex = -1;
    VokKrecord m_shown;
    QString m_shownBookId;
    QFrame* m_detailFrame = nullptr;
    QVBoxLayout* m_detailLayout = nullptr;
    QPointer<QWidget> m_currentCard;
    QLabel* m_progressLabel = nullptr;
    QButtonGroup* m_buttons = nullptr;
    QMap<int, QuestionBase*> m_cards;
    QPointer<VokKrecordModel> m_model;
    VokKrecordSource* m_source = nullptr;
    QString m_textColor = QStringLiteral("red");
};
