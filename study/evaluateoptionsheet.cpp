/*
 * Builds the page on which a vocabulary estimate is set up and hands the choice on by signal. A
 * kbase picked in the menu or passed to showForKbase goes through onKbaseChanged, which settles
 * m_kbiid on a kbase that can be estimated and enables the sample buttons to match. A click on a
 * sample button closes the page and emits evaluate with that kbase and the sample size.
 * VokEvaluateController::canEstimate is asked at each of these stages, as its answer can change
 * while the page exists.
 */
#include "evaluateoptionsheet.h"

#include <iterator>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "vokchangekbasemenu.h"
#include "vokevaluatecontroller.h"
#include "vokkbases.h"
#include "vokwidgetutils.h"

namespace {
// Only word kbases have graded books to estimate from.
constexpr int EvaluableKind = 0;
constexpr int ButtonSpacing = 30;

// The menu lists only the kbases a run can start on: a word kbase whose
// estimate books have not come (yet) is no choice.
void offerEstimableKbases(VokChangeKbaseMenu* menu)
{
    menu->setKbaseFilter(EvaluableKind, &VokEvaluateController::canEstimate);
}
} // namespace

constexpr int EvaluateOptionSheet::SampleCounts[];

EvaluateOptionSheet::EvaluateOptionSheet(QWidget* parent)
    : VokSheet(parent)
{
    setToolbarVisible(false);
    setTitle(tr("Please select the knowledge base"));
    buildForm();
    // The filter goes in before kbaseChanged is connected, so a change of choice it might cause
    // here does not reach onKbaseChanged.
    offerEstimableKbases(m_kbaseMenu);
    connect(m_kbaseMenu, &VokChangeKbaseMenu::kbaseChanged, this, &EvaluateOptionSheet::onKbaseChanged);
    connect(m_historyButton, &QToolButton::clicked, this, &EvaluateOptionSheet::onShowHistory);
    connect(m_sampleButtons, &QButtonGroup::idClicked, this, &EvaluateOptionSheet::onStartEvaluate);
    Vok::disableButtonFocus(this);
}

void EvaluateOptionSheet::buildForm()
{
    QFrame* wrap = Vok::namedFrame(this, "evaluateOptionSheetFrameWrap");
    auto* layout = new QVBoxLayout(wrap);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);

    QFrame* up = Vok::namedFrame(wrap, "evaluateUpFrame");
    auto* upLayout = new QHBoxLayout(up);
    upLayout->setContentsMargins(0, 0, 0, 0);
    QFrame* kbaseRow = Vok::namedFrame(up, "kbaseFrame");
    auto* kbaseLayout = new QHBoxLayout(kbaseRow);
    kbaseLayout->setContentsMargins(0, 0, 0, 0);
    kbaseLayout->setSpacing(8);
    m_kbaseMenu = new VokChangeKbaseMenu(kbaseRow);
    m_kbaseMenu->setObjectName(QStringLiteral("changeKbaseMenu"));
    m_historyButton = new QToolButton(kbaseRow);
    m_historyButton->setObjectName(QStringLiteral("historyButton"));
    m_historyButton->setToolTip(tr("Histroy"));
    kbaseLayout->addWidget(m_kbaseMenu, 1);
    kbaseLayout->addWidget(m_historyButton, 0, Qt::AlignVCenter);
    upLayout->addWidget(kbaseRow);
    layout->addWidget(up);

    QFrame* samples = Vok::namedFrame(wrap, "sampleRadioBtnFrame");
    auto* sampleLayout = new QVBoxLayout(samples);
    sampleLayout->setSpacing(ButtonSpacing);
    sampleLayout->setAlignment(Qt::AlignCenter);
    m_sampleButtons = new QButtonGroup(this);
    // The button id is the index into SampleCounts; onStartEvaluate maps it back, so the two must
    // change together.
    for (int id = 0; id < int(std::size(SampleCounts)); ++id) {
        auto* button = new QPushButton(tr("Samples Count") + QLatin1Char(' ') + QString::number(SampleCounts[id]), samples);
        button->setObjectName(QStringLiteral("evaluateBtn"));
        m_sampleButtons->addButton(button, id);
        sampleLayout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addWidget(samples, 1);
    addCenterWidget(wrap);
}

void EvaluateOptionSheet::showForKbase(int kbiid)
{
    // Estimate books a sync brought since the page was last shown are
    // offered now.
    offerEstimableKbases(m_kbaseMenu);
    onKbaseChanged(kbiid);
    show();
}

void EvaluateOptionSheet::onKbaseChanged(int kbiid)
{
    // 0 means no kbase qualifies. m_kbiid then keeps its old value, and the check at the end
    // disables the buttons if that one cannot be estimated either.
    int candidate = 0;
    if (VokEvaluateController::canEstimate(kbiid)) {
        candidate = kbiid;
    } else {
        for (const VokKbase& kbase : VokKbases::instance()->kbases()) {
            if (VokEvaluateController::canEstimate(kbase.iid)) {
                candidate = kbase.iid;
                break;
            }
        }
    }
    if (candidate >= 1 && candidate != m_kbiid) {
        // Stored before the menu is told: if setKbase reports the change back through
        // kbaseChanged, the nested call finds candidate equal to m_kbiid and does not set the menu
        // again.
        m_kbiid = candidate;
        m_kbaseMenu->setKbase(candidate);
    }
    // Without a kbase to estimate no run is offered: it could not start.
    const bool startable = VokEvaluateController::canEstimate(m_kbiid);
    for (QAbstractButton* button : m_sampleButtons->buttons())
        button->setEnabled(startable);
}

void EvaluateOptionSheet::onStartEvaluate(int buttonId)
{
    // Asked again because the buttons only reflect the answer at the last onKbaseChanged.
    if (!VokEvaluateController::canEstimate(m_kbiid))
        return;
    // Id 1 gives 100 and id 2 gives 200; any other id falls back to 50.
    const int count = buttonId == 1 ? SampleCounts[1] : buttonId == 2 ? SampleCounts[2] : SampleCounts[0];
    closeSheet();
    emit evaluate(m_kbiid, count);
}

void EvaluateOptionSheet::onShowHistory()
{
    emit showHistory(m_kbiid);
}
