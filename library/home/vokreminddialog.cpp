/*
 * Shows either a message or one row of buttons per task, and turns each click into a signal for
 * whoever starts the study. The rows come from VokRemindPlan::rows(), and each row's kbiid serves
 * as the button's id in a group, so one slot handles the buttons of all rows; id 0 stands for the
 * notebook. setMessage() and setTasks() both append to m_rowsLayout and end with the button bar.
 * The slots close the dialog before they emit.
 */
#include "vokreminddialog.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "apppref.h"
#include "vokkalvo.h"
#include "vokkbases.h"
#include "vokusers.h"

namespace {
QPushButton* taskButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Tab and clicks do not move the keyboard focus to these buttons, which leaves the keys to the
    // default answer set in addButtonBar().
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
} // namespace

VokRemindDialog::VokRemindDialog(QWidget* parent, Qt::WindowFlags flags) : TovDialog(parent, flags)
{
    setWindowTitle(tr("remind"));
    auto* outer = new QVBoxLayout(this);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_rowsLayout);
}

void VokRemindDialog::hideRemind()
{
    // Unlike close(), this sends no close event.
    hide();
}

void VokRemindDialog::setMessage(const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignCenter);
    m_rowsLayout->addWidget(label);
    m_rowsLayout->addSpacing(20);
    addButtonBar();
    adjustSizeLater();
}

void VokRemindDialog::setTasks(const VokTaskMap& tasks, int notebookNew, int notebookDue)
{
    m_newQuota.clear();
    // The groups must exist before the addRow() calls below, which put their buttons into them.
    m_reviewButtons = new QButtonGroup(this);
    m_reviewButtons->setExclusive(false);
    m_studyButtons = new QButtonGroup(this);
    m_studyButtons->setExclusive(false);
    // onReviewKbase() receives just an id, so the count is remembered here. The test is the one
    // rows() uses for the notebook's row: when both counts are 0 there is no such row to click.
    if (notebookNew != 0 || notebookDue != 0)
        m_notebookDue = notebookDue;

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("remindDialogsFrame"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(frame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("remindRows"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    for (const VokRemindPlan::Row& row :
         VokRemindPlan::rows(tasks, notebookNew, notebookDue, VokKalvo::instance()->kbiid()))
        addRow(contentLayout, row);
    // Keeps the rows together at the top when the area is taller than they are.
    contentLayout->addStretch();
    // The rows are already in place, so the size hint used next includes the widest of them: 400
    // pixels of rows and a 16 pixel scroll bar give a minimum width of 416.
    scroll->setWidget(content);
    // Scrolled up and down only: the rows keep their whole width, also with
    // the largest font, and the dialog grows to it.
    scroll->setMinimumWidth(content->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    frameLayout->addWidget(scroll);
    m_rowsLayout->addWidget(frame);

    // idClicked delivers the id given to addButton(), here the row's kbiid.
    connect(m_reviewButtons, &QButtonGroup::idClicked, this,
            &VokRemindDialog::onReviewKbase);
    connect(m_studyButtons, &QButtonGroup::idClicked, this,
            &VokRemindDialog::onStudyKbaseDlg);
    addButtonBar();
    adjustSizeLater();
}

void VokRemindDialog::addRow(QVBoxLayout* layout, const VokRemindPlan::Row& row)
{
    // Created without a parent; adding it to the layout at the end gives it one.
    auto* frame = new QFrame;
    auto* rowLayout = new QVBoxLayout(frame);
    rowLayout->setContentsMargins(1, 1, 1, 1);

    auto* line = new QHBoxLayout;
    line->setSpacing(30);
    // Id 0 is not looked up among the kbases. Its name is translated in the MainWindow context, so
    // it reads as it does there.
    const QString name = row.kbiid == 0 ? QCoreApplication::translate("MainWindow", "Notebook")
                                        : VokKbases::instance()->kbase(row.kbiid).name;
    auto* nameLabel = new QLabel(name, frame);
    nameLabel->setObjectName(QStringLiteral("kbaseName"));
    line->addWidget(nameLabel);
    line->addStretch();
    if (row.newLeft > 0 || row.secondsLeft > 0) {
        QPushButton* study = taskButton(tr("Study"), QStringLiteral("learnButton"), frame);
        // The explicit id matters: without one, QButtonGroup assigns negative ids of its own and
        // the slot could not tell the kbase.
        m_studyButtons->addButton(study, row.kbiid);
        line->addWidget(study);
        // A row that has study time but no new items left gets a Study button without an entry
        // here; onStudyKbaseDlg() then reads 0, which studyChoice() replaces with its default
        // quota.
        if (row.newLeft != 0)
            m_newQuota.insert(row.kbiid, row.newLeft);
    }
    if (row.dueCount > 0) {
        QPushButton* review = taskButton(tr("Review"), QStringLiteral("btntaskreview"), frame);
        m_reviewButtons->addButton(review, row.kbiid);
        line->addWidget(review);
    }
    rowLayout->addLayout(line);

    auto* infoLine = new QHBoxLayout;
    infoLine->setContentsMargins(0, 0, 0, 6);
    infoLine->addSpacing(50);
    auto* info = new QLabel(VokRemindPlan::infoText(row), frame);
    info->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    infoLine->addWidget(info);
    rowLayout->addLayout(infoLine);
    layout->addWidget(frame);
}

void VokRemindDialog::addButtonBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("remindButtonFrames"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(30);
    layout->addStretch();
    // The Japanese edition gets no Schedule button, so Close stands alone between the two
    // stretches.
    if (!AppPref::instance()->isJapaneseEdition()) {
        QPushButton* plan = taskButton(tr("Schedule"), QStringLiteral("learnButton"), bar);
        connect(plan, &QPushButton::clicked, this, &VokRemindDialog::onSchedule);
        layout->addWidget(plan);
    }
    QPushButton* close = taskButton(tr("Close"), QStringLiteral("btntaskreview"), bar);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close);
    // Return, Enter and Space close the reminder, as they answer a box; a
    // study is started by its own button.
    setDefaultAnswer(close);
    layout->addStretch();
    m_rowsLayout->addWidget(bar);
}

void VokRemindDialog::onReviewKbase(int kbiid)
{
    close();
    // The notebook is reviewed as a book in mode 1 with its remembered due count: 12 due items
    // send 1, 12, the notebook's id and 0. A kbase needs nothing but its id.
    if (kbiid == 0)
        emit learnBookByNum(1, m_notebookDue, VokUsers::instance()->currentNotebookId(), 0);
    else
        emit reviewKbase(kbiid);
}

void VokRemindDialog::onStudyKbaseDlg(int kbiid)
{
    // Cleared before closing, so code that reacts to the close does not read the count of an
    // earlier study.
    m_bookNewCount = 0;
    close();
    const VokRemindPlan::StudyChoice choice = VokRemindPlan::studyChoice(kbiid, m_newQuota.value(kbiid, 0));
    // Set before the signal, so a directly connected receiver can already read bookNewCount().
    // With a quota of 20 and a book with 8 new items, both this and the count sent are 8.
    m_bookNewCount = choice.bookNewCount;
    emit learnBookByNum(choice.mode, choice.count, choice.bookId, kbiid);
}

void VokRemindDialog::onSchedule()
{
    close();
    emit schedule(QStringLiteral("mykalvo/schedule"), tr("Schedule"));
}
