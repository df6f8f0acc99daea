/*
 * Holds the day's tasks as a map per kbase, two totals and one state number, and draws the panel
 * from them. onTaskInfoChanged(), onTaskInfoUnknown() and initPanel() set these fields and then
 * call onUpdatePanel(), which picks text, picture and button by the state. A change of skin or
 * colours redraws from the same fields without asking for the tasks again. Clicks lead to the
 * remind dialog or to a review request, and the dialog's own requests come back through this
 * panel's slots and signals.
 */
#include "vokuserremind.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMovie>
#include <QPushButton>

#include "apppref.h"
#include "tovlabel.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokmem.h"
#include "vokreminddialog.h"
#include "vokremindplan.h"
#include "vokskinfilecache.h"

namespace {
// onUpdatePanel() reads entries 0 to 2 of m_colors unchecked, so a list of another length must not
// get in.
constexpr int ColorCount = 3;

// The texts are looked up under the form's context instead of the class name that tr() would use.
// QT_TRANSLATE_NOOP at the callers only marks the literal for extraction, so its context has to
// match this one.
QString formText(const char* text)
{
    return QCoreApplication::translate("vokusertasksfm", text);
}
} // namespace

VokUserRemind::VokUserRemind(QWidget* parent)
    : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("vokusertasksfm"));
    resize(446, 46);
    setMaximumHeight(57);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout_2"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_picture = new Tovlabel(this);
    m_picture->setObjectName(QStringLiteral("lbremindimg"));
    m_picture->setFixedWidth(50);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->setScaledContents(true);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setText(formText(QT_TRANSLATE_NOOP("vokusertasksfm", "remind")));
    layout->addWidget(m_picture);

    m_text = new Tovlabel(this);
    m_text->setObjectName(QStringLiteral("lbtaskstip"));
    m_text->setCursor(Qt::PointingHandCursor);
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    m_text->setText(formText(QT_TRANSLATE_NOOP("vokusertasksfm", "你还没有开始学习")));
    layout->addWidget(m_text);
    layout->addStretch();

    m_review = new QPushButton(formText(QT_TRANSLATE_NOOP("vokusertasksfm", "Review")), this);
    m_review->setObjectName(QStringLiteral("btntaskreview"));
    m_review->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_review);

    // The overload without arguments is chosen on purpose: clicked carries a bool, which the int
    // overload would take as a kbase id.
    connect(m_review, &QPushButton::clicked, this, QOverload<>::of(&VokUserRemind::onReviewKbase));
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::skinChanged, this, &VokUserRemind::onUpdatePanel);
    // The skin of the start is applied before the home page is built: the
    // panel shows its resting state without waiting for a change of skin.
    if (TovSkinItemModel::instance()->currentSkin())
        onUpdatePanel();
    if (AppPref::instance()->isSimplifiedApp()) {
        m_picture->setCursor(Qt::ArrowCursor);
        m_text->setCursor(Qt::ArrowCursor);
    } else {
        connect(m_picture, &Tovlabel::labelClicked, this, &VokUserRemind::showRemindDlg);
        connect(m_text, &Tovlabel::labelClicked, this, &VokUserRemind::showRemindDlg);
    }
}

// Id 0 stands for the total over everything here, not for an entry of the map. A kbase without
// tasks today counts as 0.
int VokUserRemind::dueCount(int kbiid) const
{
    if (kbiid == 0)
        return m_dueSum;
    return m_tasks.contains(kbiid) ? m_tasks.value(kbiid).due : 0;
}

std::vector<int> VokUserRemind::dueKbaseIds() const
{
    std::vector<int> ids;
    for (auto it = m_tasks.constBegin(); it != m_tasks.constEnd(); ++it) {
        if (it.value().due > 0)
            ids.push_back(it.key());
    }
    return ids;
}

// Changes the fields only. The labels keep their old text until onUpdatePanel() runs.
void VokUserRemind::reset()
{
    m_dueSum = 0;
    m_newSum = 0;
    m_state = 0;
    m_tasks.clear();
}

QString VokUserRemind::remindColors() const
{
    return m_colors.join(QLatin1Char(','));
}

void VokUserRemind::setRemindColors(const QString& colors)
{
    if (colors.isEmpty())
        return;
    const QStringList parts = colors.split(QLatin1Char(','));
    if (parts.size() != ColorCount)
        return;
    m_colors = parts;
    onUpdatePanel();
}

QString VokUserRemind::tasksText() const
{
    return m_text->text();
}

// A variant that holds no task map gives an empty one. All fields are set before the redraw and
// the signal, so a receiver that asks back through taskCount() or dueCount() gets the new figures.
// With 8 new and 12 due items the signal carries 20.
void VokUserRemind::onTaskInfoChanged(const QVariant& tasks, int notebookNew, int notebookDue)
{
    m_tasks = tasks.value<VokTaskMap>();
    m_notebookNew = notebookNew;
    m_notebookDue = notebookDue;
    const VokRemindPlan::Sums sums =
        VokRemindPlan::sums(m_tasks, notebookNew, VokMem::instance()->hasMems(AppPref::instance()->currentUserId()));
    m_dueSum = sums.dueSum;
    m_newSum = sums.newSum;
    m_state = sums.state;
    onUpdatePanel();
    emit taskInfoRefreshed(m_newSum + m_dueSum);
}

QString VokUserRemind::unknownText()
{
    return tr("Tasks unknown: the learning data cannot be read.");
}

// The state is set after reset(), which would otherwise put it back to 0 and show "no study".
void VokUserRemind::onTaskInfoUnknown()
{
    reset();
    m_state = VokMem::ReminderUnknown;
    onUpdatePanel();
    emit taskInfoRefreshed(0);
}

// The simplified application keeps the state it has; otherwise it is asked for anew. States 0 and
// -1 mean nothing to do, so the totals are cleared with them, while in state 1 or 2 the last known
// totals stay.
void VokUserRemind::initPanel()
{
    if (!AppPref::instance()->isSimplifiedApp())
        m_state = VokMem::instance()->reminderState();
    if (m_state <= 0) {
        m_dueSum = 0;
        m_newSum = 0;
    }
    onUpdatePanel();
}

// The movie is stopped and detached before the still picture is set, but the object is kept for
// the next time there are tasks.
void VokUserRemind::showStill()
{
    m_picture->setText(QString());
    m_picture->setToolTip(QString());
    if (m_movie)
        m_movie->stop();
    m_picture->setMovie(nullptr);
    m_picture->setPixmap(QPixmap(VokSkinFileCache::instance()->filePath(QStringLiteral("coffee.png"))));
}

// The unknown state has a branch of its own ahead of the others, so that unreadable data is not
// shown as finished or as work to do. States 1 and 2 share the last branch.
void VokUserRemind::onUpdatePanel()
{
    AppPref* pref = AppPref::instance();
    const bool simplified = pref->isSimplifiedApp();
    if (m_state == VokMem::ReminderUnknown) {
        m_text->setText(unknownText());
        showStill();
    } else if (m_state == 0) {
        QString text = tr("no study");
        // The hint to click is left out in the simplified application, where the constructor
        // connects no click on the labels.
        if (!pref->isJapaneseEdition() && !simplified)
            text += QLatin1Char(' ') + tr("Click here choose more.");
        m_text->setText(text);
        showStill();
    } else if (m_state == -1) {
        m_text->setText(tr("mission complete!"));
        showStill();
    } else {
        m_picture->setText(QString());
        m_picture->setToolTip(tr("current tasks"));
        // One movie serves all redraws and belongs to the panel. Its file name is set again each
        // time because a change of skin also comes through here and may bring another file.
        if (!m_movie)
            m_movie = new QMovie(this);
        m_movie->stop();
        m_movie->setFileName(TovSkinItemModel::instance()->skinProperty(QStringLiteral("remind.gif")));
        m_picture->setMovie(m_movie);
        m_movie->start();
        // A span in place of the anchor keeps the look but makes no link.
        const QString tag = simplified ? QStringLiteral("span") : QStringLiteral("a");
        const QString open =
            QStringLiteral("<%1 style=\"color:%2; text-decoration: none;\"href='#'>").arg(tag, m_colors.at(0));
        const QString close = QStringLiteral("</%1>").arg(tag);
        QString counts;
        // With 8 new and 12 due items the text ends in "(8/12)"; with both at 0 the brackets are
        // left out. A negative count is drawn as 0.
        if (m_dueSum + m_newSum != 0) {
            counts =
                QStringLiteral("(<span style=\"color:%1;\">%2</span>").arg(m_colors.at(1)).arg(qMax(0, m_newSum))
                + QStringLiteral("/")
                + QStringLiteral("<span style=\"color:%1;\">%2</span>)").arg(m_colors.at(2)).arg(qMax(0, m_dueSum));
        }
        m_text->setText(open + tr("current tasks") + close + open + counts + close);
    }
    // In state 2 only new items are left, so there is nothing to review and the button is off.
    m_review->setEnabled(m_state == 1);
}

// The dialog has no parent to delete it, so WA_DeleteOnClose does. Its review request returns
// through onReviewKbase(int), while the schedule and learn requests are passed straight on as
// signals.
void VokUserRemind::showRemindDlg()
{
    auto* dialog = new VokRemindDialog(nullptr, Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &VokRemindDialog::reviewKbase, this, QOverload<int>::of(&VokUserRemind::onReviewKbase));
    connect(dialog, &VokRemindDialog::schedule, this, &VokUserRemind::schedule);
    connect(dialog, &VokRemindDialog::learnBookByNum, this, &VokUserRemind::remindLearn);
    const bool known = m_state != VokMem::ReminderUnknown;
    // initPanel() can set a state with tasks before onTaskInfoChanged() has brought the map. The
    // tasks are then fetched here, so the dialog does not call the day finished.
    if (known && m_state != 0 && m_state != -1 && m_tasks.isEmpty())
        m_tasks = VokMem::instance()->todayTasks();
    if (!known)
        dialog->setMessage(unknownText());
    else if (m_tasks.isEmpty() && m_notebookNew == 0 && m_notebookDue == 0)
        dialog->setMessage(m_state != 0 ? tr("mission complete!") : tr("no study"));
    else
        dialog->setTasks(m_tasks, m_notebookNew, m_notebookDue);
    dialog->raise();
    dialog->showDialog();
}

// Without a map there is nothing to review from yet, so the dialog opens instead and fetches the
// tasks if the state says there are some.
void VokUserRemind::onReviewKbase(int kbiid)
{
    if (!m_tasks.isEmpty())
        emit reviewKbase(kbiid);
    else
        showRemindDlg();
}

void VokUserRemind::onReviewKbase()
{
    onReviewKbase(0);
}
