#pragma once

#include <QObject>
#include <QVariant>
#include <QVector>

#include "vokkrecord.h"
#include "voksingleton.h"

class QuestionBase;
class QWidget;

// Decides which question card shows a krecord in a display mode and builds
// it: from the krecord alone, or from the state a page kept of a card (an
// exam's options, the lines before a recited one, the right and the chosen
// option), also refilling a card the page already has.
class QuestionCreator : public QObject, public VokSingleton<QuestionCreator>
{
    Q_OBJECT
    friend class VokSingleton<QuestionCreator>;
public:
    int questionType(const VokKrecord& krecord, int mode);
    // Whether a learning card of that type keeps the krecord's question
    // (answerText false) or its answer (true) out of sight until the answer
    // is shown: a picture card shows only pictures, a listening card is
    // heard, not read, a recite card hides its line, and a dictation card
    // asks for the word that its meaning stands for.
    static bool hidesText(int type, bool answerText);
    // A new card of that type and display mode, or null for a type that has
    // no card here (the choice cards are made only from saved state).
    QuestionBase* create(int type, int mode, QWidget* parent);
    // A card filled with the krecord and shown, or null.
    QuestionBase* createQuestion(const VokKrecord& krecord, QWidget* parent, const QVariant& saved, int mode);
    // Refills a card the page keeps with another krecord and its saved state.
    void restoreExamQuestion(QuestionBase* card, const VokKrecord& krecord, const QVariant& saved);
    void assignKrecord(const VokKrecord& krecord, QuestionBase* card);

signals:
    // Declared for a picture double-click to open the picture page; the
    // cards' own signal carries a krecord number where this one carries a
    // text, so nothing is forwarded into it yet.
    void showNormalImageFrame(const QString& bookId, const QString& krecordId, int pictureIndex, bool fromThumbnail);

private:
    QuestionCreator() = default;

    bool isPronounced(int kbiid);
    void setPresentation(QuestionBase* card, const VokKrecord& krecord, int mode);
    void restoreChoice(const QVariantMap& saved, QuestionBase* card, const VokKrecord& krecord);
    void restorePrompts(const QVariantMap& saved, QuestionBase* card);
    QVector<QuestionBase*> subCards(const QVariant& records);
    static bool holdsKrecords(const QVariant& value);
    static QVariantMap savedMap(const QVariant& saved);
};
