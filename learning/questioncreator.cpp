/*
 * Chooses a card type for a krecord, builds the matching widget and fills it, either from the
 * krecord alone or from a saved QVariantMap. createQuestion() makes a new card and
 * restoreExamQuestion() refills an existing one; both do all their filling before showQuestion(),
 * because cards build their widgets when that first runs. Plain types go through create(), while
 * choice cards also get a stem and options that are themselves small cards in SubCardMode. The
 * creator holds no state of its own: it reads krecord and kbase facts from singletons and leaves
 * the result in the card's public fields.
 */
#include "questioncreator.h"

#include "audiochoicequestion.h"
#include "audioquestion.h"
#include "blankchoicequestion.h"
#include "cardmedia.h"
#include "choicequestion.h"
#include "dictationquestion.h"
#include "examchoicequestion.h"
#include "fillblankquestion.h"
#include "normalquestion.h"
#include "picturechoicequestion.h"
#include "picturequestion.h"
#include "recitequestion.h"
#include "vokkbases.h"
#include "vokkrecords.h"

namespace {
// Presentation bits of a kbase's word for a level, read while learning.
constexpr int SwapBit = 0x1;
constexpr int HideAnswerBit = 0x2;
constexpr int HideSoundmarkBit = 0x4;

} // namespace

// ---- Which card ----

int QuestionCreator::questionType(const VokKrecord& krecord, int mode)
{
    // A media type takes priority over the mode, so such a krecord gets the same type in a list as
    // in an exam. A krecord that needs linked content gets 0 whatever its media type.
    const int media = VokKrecords::instance()->cardType(krecord);
    if (krecord.needsLinkedContent())
        return 0;
    if (media != 0)
        return media;
    VokKbases* kbases = VokKbases::instance();
    if (mode == QuestionBase::LearningMode)
        return kbases->defaultQuestionType(krecord.kbiid, krecord.mem.level);
    // create() has no case for 16, so a krecord that gets it here becomes a card only when saved
    // state comes with it.
    if (mode == QuestionBase::ExamMode || mode == QuestionBase::EvaluationMode)
        return kbases->kbaseKind(krecord.kbiid) == 0 ? 16 : 0;
    return 0;
}

bool QuestionCreator::hidesText(int type, bool answerText)
{
    // Type 19 treats the two sides differently: hidesText(19, false) is true, hidesText(19, true)
    // is false. The types above it hide both sides.
    switch (type) {
    case 1:
    case 4:
    case 6:
    case 17:
    case 18:
        return true;
    case 19:
        return !answerText;
    default:
        return false;
    }
}

// Callers must handle null: 16, 18, 20 and unknown numbers all end in the default branch.
QuestionBase* QuestionCreator::create(int type, int mode, QWidget* parent)
{
    switch (type) {
    case 0:
        return new NormalQuestion(mode, parent);
    case 1:
        return new PictureQuestion(mode, parent);
    case 2:
        return new FillBlankQuestion(mode, parent);
    case 3:
        return new ChoiceQuestion(mode, parent);
    case 4:
        return new ReciteQuestion(mode, parent);
    case 5:
        return new BlankchoiceQuestion(mode, parent);
    case 6:
    case 17:
        return new AudioQuestion(mode, parent);
    case 19:
        return new DictationQuestion(mode, parent);
    default:
        return nullptr;
    }
}

// ---- Preparing a card ----

bool QuestionCreator::isPronounced(int kbiid)
{
    // Asked of the kbase catalogue each time: kbases arrive with a sync
    // (the sign-in's brings those of the packs it offers), and a card of
    // such a kbase speaks as soon as it is there, whatever cards came before.
    if (kbiid == 0)
        return true;
    const VokKbase kbase = VokKbases::instance()->kbase(kbiid);
    // Comparing the iid makes a lookup that did not find this kbase count as not pronounced.
    return kbase.iid == kbiid && kbase.pronounced != 0;
}

void QuestionCreator::setPresentation(QuestionBase* card, const VokKrecord& krecord, int mode)
{
    // Outside learning only soundmarkHidden is reset; swapped and answerHidden keep whatever the
    // card already had.
    if (mode != QuestionBase::LearningMode) {
        card->soundmarkHidden = false;
        return;
    }
    // The word depends on both the kbase and the user's level, so the same krecord can look
    // different as its level changes. A word of 5 (0x1 + 0x4) sets swapped and soundmarkHidden and
    // leaves answerHidden false.
    const int word = VokKbases::instance()->targetView(krecord.kbiid, krecord.mem.level);
    card->swapped = word & SwapBit;
    card->answerHidden = word & HideAnswerBit;
    card->soundmarkHidden = word & HideSoundmarkBit;
}

// Trims a copy, since the caller's krecord is const. The presentation follows the card's own mode,
// so a sub-card never takes the learning bits from here.
void QuestionCreator::assignKrecord(const VokKrecord& krecord, QuestionBase* card)
{
    if (!card)
        return;
    VokKrecord copy = krecord;
    copy.question = copy.question.trimmed();
    copy.answer = copy.answer.trimmed();
    copy.notes = copy.notes.trimmed();
    copy.notes1 = copy.notes1.trimmed();
    card->setKrecord(copy);
    card->speakable = isPronounced(krecord.kbiid);
    setPresentation(card, krecord, card->mode);
}

// ---- Saved state ----

bool QuestionCreator::holdsKrecords(const QVariant& value)
{
    // Compares the exact type, so an invalid variant or a list of another type is refused rather
    // than converted.
    return value.userType() == qMetaTypeId<QVector<VokKrecord>>();
}

QVariantMap QuestionCreator::savedMap(const QVariant& saved)
{
    return saved.isValid() ? saved.toMap() : QVariantMap();
}

// The cards are made without a parent and are not deleted here, so whoever receives the list has
// to take them over. A record whose type has no card is skipped without a gap: qtypes 0, 16, 3
// give two cards, at indexes 0 and 1.
QVector<QuestionBase*> QuestionCreator::subCards(const QVariant& records)
{
    QVector<QuestionBase*> cards;
    if (!holdsKrecords(records))
        return cards;
    const QVector<VokKrecord> list = records.value<QVector<VokKrecord>>();
    for (const VokKrecord& record : list) {
        QuestionBase* card = create(record.qtype, QuestionBase::SubCardMode, nullptr);
        if (!card)
            continue;
        assignKrecord(record, card);
        cards.append(card);
    }
    return cards;
}

void QuestionCreator::restorePrompts(const QVariantMap& saved, QuestionBase* card)
{
    // The cast also yields null for a null card, and the test for it comes first, so
    // createQuestion() may pass on a failed create() unchecked.
    auto* recite = qobject_cast<ReciteQuestion*>(card);
    if (!recite || card->mode != QuestionBase::LearningMode || !holdsKrecords(saved.value(QStringLiteral("prompts"))))
        return;
    recite->setContextCards(subCards(saved.value(QStringLiteral("prompts"))));
}

void QuestionCreator::restoreChoice(const QVariantMap& saved, QuestionBase* card, const VokKrecord& krecord)
{
    const QVariant interferents = saved.value(QStringLiteral("interferent"));
    if (!holdsKrecords(interferents))
        return;
    // The stem shows the krecord in its own qtype inside the exam card. It exists only for an
    // ExamChoiceQuestion; for other cards it is deleted again and the card takes the krecord
    // directly.
    QuestionBase* stem = create(krecord.qtype, QuestionBase::SubCardMode, nullptr);
    auto* exam = qobject_cast<ExamChoiceQuestion*>(card);
    if (stem && exam) {
        assignKrecord(krecord, stem);
        // assignKrecord() used the stem's SubCardMode, which ignores the learning bits. This
        // second call applies them when the surrounding card is in LearningMode.
        setPresentation(stem, krecord, exam->mode);
        exam->setStemCard(stem);
    } else {
        delete stem;
        assignKrecord(krecord, card);
    }
    card->setMaxTryTimes(saved.value(QStringLiteral("maxTryTimes"), -1).toInt());
    card->setOptions(subCards(interferents));
}

// ---- Building and refilling ----

QuestionBase* QuestionCreator::createQuestion(const VokKrecord& krecord, QWidget* parent, const QVariant& saved,
                                              int mode)
{
    int type = questionType(krecord, mode);
    // Tests the computed type before the saved one is read, so a value out of range gives null
    // even when saved state exists.
    if (type < 0 || type > 20)
        return nullptr;
    // An empty description is no saved state: the dictionary and the detail
    // view pass one for a card made from the krecord alone.
    const QVariantMap map = savedMap(saved);
    QuestionBase* card = nullptr;
    if (map.isEmpty()) {
        card = create(type, mode, parent);
    } else {
        // The saved type overrides the computed one. Only 4, 16, 18 and 20 are rebuilt from saved
        // state; another value leaves the card null.
        type = map.value(QStringLiteral("type"), type).toInt();
        if (type == 4) {
            card = create(krecord.qtype, mode, parent);
            restorePrompts(map, card);
        } else if (type == 16 || type == 18 || type == 20) {
            if (type == 16)
                card = new ExamChoiceQuestion(mode, parent);
            else if (type == 18)
                card = new AudioChoiceQuestion(mode, parent);
            else
                card = new PictureChoiceQuestion(mode, parent);
            restoreChoice(map, card, krecord);
        }
        if (card) {
            card->rightAnswer = map.value(QStringLiteral("rightanswer"), card->rightAnswer).toInt();
            card->userAnswer = map.value(QStringLiteral("useranswer"), card->userAnswer).toInt();
        }
    }
    if (!card)
        return nullptr;
    // Needed even after restoreChoice(), which gives the krecord only to the stem when there is
    // one.
    assignKrecord(krecord, card);
    CardMedia::instance()->clearSpeechWaiting();
    card->showQuestion();
    return card;
}

void QuestionCreator::restoreExamQuestion(QuestionBase* card, const VokKrecord& krecord, const QVariant& saved)
{
    if (!card)
        return;
    const QVariantMap map = savedMap(saved);
    // The kept card's own type decides here, not the "type" entry of the saved map.
    const int type = card->cardType;
    if (type == 16 || type == 18 || type == 20) {
        restoreChoice(map, card, krecord);
    } else if (type == 4) {
        assignKrecord(krecord, card);
        restorePrompts(map, card);
    } else {
        assignKrecord(krecord, card);
    }
    // The card may still hold the answers of the krecord it showed before, so both go back to -1
    // before saved values are read.
    card->rightAnswer = -1;
    card->userAnswer = -1;
    if (saved.isValid()) {
        card->rightAnswer = map.value(QStringLiteral("rightanswer"), -1).toInt();
        card->userAnswer = map.value(QStringLiteral("useranswer"), -1).toInt();
    }
    CardMedia::instance()->clearSpeechWaiting();
    card->showQuestion();
}
