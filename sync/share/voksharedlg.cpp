/*
 * Builds the share dialog once in code and carries a text from proposal to post. It opens through
 * start() on command, or through proposeAfterLearning(), which arms a flag that the next
 * onTaskInfoRefreshed() uses up. Share checks the text, sets m_sending and sends directly, or
 * first starts the authorisation, whose authFinished() leads to the same send2weibo(). The outcome
 * comes back as signals: a failure or a cancelled authorisation frees Share again, a success
 * closes the dialog and shows a box that closes itself.
 */
#include "voksharedlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "apppref.h"
#include "sinaweibo.h"
#include "tovmessagebox.h"
#include "tovwidgethelper.h"
#include "vokclock.h"
#include "vokkrecords.h"
#include "vokweiboauthdlg.h"
#include "vokweibotext.h"
#include "vokwidgetutils.h"

namespace {

// Unsigned seconds, the unit of the stored time and of DailySeconds and WeeklySeconds, so
// isProposalDue() can subtract them directly.
uint nowSeconds()
{
    return static_cast<uint>(VokClock::instance()->msecsSinceEpoch() / 1000);
}

QString currentUid()
{
    return AppPref::instance()->currentUserId();
}

// The service's mark beside "Share to:".
QPixmap serviceMark(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined pixels; without the fill they would show around the circle.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe6, 0x16, 0x2d));
    // Half a pixel inside the edge: for size 16 the circle runs from 0.5 to 15.5, so its smoothed
    // rim is not cut off.
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    // Whole-number division: 16 gives a letter 10 pixels high.
    font.setPixelSize(size * 2 / 3);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("W"));
    return pixmap;
}

} // namespace

VokShareDlg::VokShareDlg()
    : TovDialog(nullptr, Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("VokShareDlg"));
    buildUi();
}

void VokShareDlg::buildUi()
{
    helper()->setWindowTitle(tr("Share"));
    auto* layout = new QVBoxLayout(this);
    // The margins of the program's other dialogs: without them the text box
    // and the count touch the dialog's edges.
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(6);

    m_textEdit = new QTextEdit(this);
    m_textEdit->setAcceptRichText(false);
    // Narrow enough for the window of a first start: the dialog takes the
    // width the page area gives it, never more.
    m_textEdit->setMinimumSize(200, 120);
    layout->addWidget(m_textEdit);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* shareLabel = new QLabel(tr("Share to:"), this);
    shareLabel->setObjectName(QStringLiteral("share_lbl"));
    auto* serviceLabel = new QLabel(this);
    serviceLabel->setObjectName(QStringLiteral("sina_weibo_lbl"));
    serviceLabel->setPixmap(serviceMark(16));
    serviceLabel->setToolTip(tr("Sina Weibo"));
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("remained_text_count_lbl"));
    m_countLabel->setProperty("exceed", false);
    row->addWidget(shareLabel);
    row->addWidget(serviceLabel);
    row->addStretch(1);
    row->addWidget(m_countLabel);
    layout->addLayout(row);

    m_weeklyBox = new QCheckBox(tr("remind me after one week"), this);
    m_weeklyBox->setObjectName(QStringLiteral("weeklyRemind"));
    // The mouse still toggles the box, but the keyboard focus stays with the text and the buttons.
    m_weeklyBox->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_weeklyBox, 0, Qt::AlignHCenter);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("share_error_lbl"));
    // Red as the skin makes it: one red does not read on every background.
    m_errorLabel->setProperty("error", true);
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel);

    m_buttons = new QDialogButtonBox(this);
    m_buttons->setCenterButtons(true);
    // onBtnClicked() tells Share from Close by this role, not by the button itself.
    m_shareButton = m_buttons->addButton(tr("Share"), QDialogButtonBox::YesRole);
    m_shareButton->setObjectName(QStringLiteral("dialog_yes"));
    m_closeButton = m_buttons->addButton(QDialogButtonBox::Close);
    m_closeButton->setObjectName(QStringLiteral("dialog_no"));
    // The box styles its buttons as it makes them, before they have the
    // names the skin knows them by.
    Vok::repolish(m_shareButton);
    Vok::repolish(m_closeButton);
    if (auto* buttonLayout = qobject_cast<QBoxLayout*>(m_buttons->layout()))
        buttonLayout->setSpacing(30);
    layout->addWidget(m_buttons);

    // setPlainText() fires textChanged too, so the count is already right when open() shows a new
    // proposal.
    connect(m_textEdit, &QTextEdit::textChanged, this, &VokShareDlg::showInputTip);
    // clicked() comes from the user and not from setChecked(), so loading the stored choice in
    // open() does not write it back.
    connect(m_weeklyBox, &QCheckBox::clicked, this, &VokShareDlg::onRemindWeeklyClicked);
    connect(m_buttons, &QDialogButtonBox::clicked, this, &VokShareDlg::onBtnClicked);
}

QString VokShareDlg::weeklyKey(const QString& uid)
{
    return uid + QLatin1String("/share_weekly");
}

QString VokShareDlg::shownKey(const QString& uid)
{
    return uid + QLatin1String("/show_share");
}

// The stored time is that of the last automatic proposal; without one it is 0, which makes a
// proposal due at once. Shown at 1000000, the next is due from 1086400, or from 1604800 with the
// weekly choice.
bool VokShareDlg::isProposalDue()
{
    AppPref* pref = AppPref::instance();
    const QString uid = currentUid();
    const uint shown = pref->value(shownKey(uid), 0).toUInt();
    const uint wait = pref->value(weeklyKey(uid), false).toBool() ? WeeklySeconds : DailySeconds;
    const uint now = nowSeconds();
    // The order matters, for the numbers are unsigned: with the clock set back to 90 after a
    // proposal at 100, now - shown would wrap to about four thousand million and look long
    // overdue. As it stands, nothing is due until the clock has passed the stored time again.
    return now >= shown && now - shown >= wait;
}

// The count is kept even when no proposal is due, because a later start() puts it in its text as
// well.
void VokShareDlg::proposeAfterLearning(int learned)
{
    m_learnedCount = learned;
    // Several sessions before the panel refreshes still make one proposal.
    if (isProposalDue())
        m_proposalArmed = true;
}

void VokShareDlg::onTaskInfoRefreshed(int toLearn)
{
    if (!m_proposalArmed)
        return;
    // Dropped before the dialog opens, so a further refresh does not open it a second time.
    m_proposalArmed = false;
    open(toLearn, true);
}

QString VokShareDlg::proposal(int toLearn) const
{
    AppPref* pref = AppPref::instance();
    const QString progress = tr("need learn %1 item, learned %2 item just now.").arg(toLearn).arg(m_learnedCount);
    // All three values go in with one arg() call, so a "%2" inside a name or a translation is not
    // taken for a place to fill. The closing blank parts the mention from the sample item that
    // follows. With 12 to learn and 5 learned the untranslated middle reads "need learn 12 item,
    // learned 5 item just now."
    QString text = QStringLiteral("#%1# %2 @%3 ").arg(pref->appName(), progress, tr("VokStudy"));
    text += VokWeiboText::krecordText(VokKrecords::instance()->randomKr(), pref->productSiteUrl());
    return text;
}

void VokShareDlg::start(int toLearn)
{
    open(toLearn, false);
}

// Both ways in end here. A manual opening hides the weekly choice and leaves the stored time
// alone, so it does not put off the next automatic proposal.
void VokShareDlg::open(int toLearn, bool automatic)
{
    m_weeklyBox->setVisible(automatic);
    if (automatic) {
        AppPref* pref = AppPref::instance();
        const QString uid = currentUid();
        {
            const QSignalBlocker blocker(m_weeklyBox);
            m_weeklyBox->setChecked(pref->value(weeklyKey(uid), false).toBool());
        }
        // Counted from the showing, whatever the user then does: closing the dialog without a post
        // also starts the wait.
        pref->setValue(shownKey(uid), nowSeconds());
    }
    m_errorLabel->clear();
    // A successful post leaves the flag set; without this, Share would do nothing in the next
    // opening.
    m_sending = false;
    m_textEdit->setPlainText(proposal(toLearn));
    adjustSizeLater();
    showDialog();
}

// A text that counts 100 shows "remain 40 char"; one that counts 143 leaves -3 and shows "exceed 3
// char".
void VokShareDlg::showInputTip()
{
    const int remain = VokWeiboText::MaxLength - VokWeiboText::length(m_textEdit->toPlainText());
    const bool exceed = remain < 0;
    m_countLabel->setText(exceed ? tr("exceed %1 char").arg(-remain) : tr("remain %1 char").arg(remain));
    m_countLabel->setProperty("exceed", exceed);
    // A style sheet evaluates a dynamic property when it polishes the widget, so a changed
    // "exceed" shows only after this pair of calls.
    m_countLabel->style()->unpolish(m_countLabel);
    m_countLabel->style()->polish(m_countLabel);
}

void VokShareDlg::onBtnClicked(QAbstractButton* button)
{
    if (m_buttons->buttonRole(button) != QDialogButtonBox::YesRole) {
        close();
        return;
    }
    const int length = VokWeiboText::length(m_textEdit->toPlainText());
    if (length > VokWeiboText::MaxLength) {
        m_errorLabel->setText(tr("weibo text not exceed %1 char").arg(VokWeiboText::MaxLength));
        return;
    }
    // The count trims the text first, so a text of nothing but blanks ends here too.
    if (length == 0) {
        m_errorLabel->setText(tr("weibo text must be not empty"));
        return;
    }
    // A second click while a post or an authorisation is under way must not start another.
    if (m_sending)
        return;
    m_sending = true;
    m_errorLabel->clear();
    ensureAuthDialog();
    if (m_authDlg->isAuthorized())
        send2weibo();
    else
        m_authDlg->startAuth();
}

// The pointer is a QPointer: should the dialog be destroyed elsewhere, the next Share makes a new
// one and connects it again.
void VokShareDlg::ensureAuthDialog()
{
    if (m_authDlg)
        return;
    m_authDlg = new VokWeiboAuthDlg(nullptr, Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint);
    // Lives as long as this dialog.
    connect(this, &QObject::destroyed, m_authDlg.data(), &QObject::deleteLater);
    connect(m_authDlg, &VokWeiboAuthDlg::authFinished, this, &VokShareDlg::send2weibo);
    connect(m_authDlg, &VokWeiboAuthDlg::authCanceled, this, &VokShareDlg::onAuthCanceled);
    connect(m_authDlg, &VokWeiboAuthDlg::sendSucceeded, this, &VokShareDlg::onSendSucceeded);
    connect(m_authDlg, &VokWeiboAuthDlg::sendFailed, this, &VokShareDlg::onSendFailed);
}

// Reads the text when the post starts, which after an authorisation is later than the click on
// Share. A post that cannot start is answered at once with sendFailed().
void VokShareDlg::send2weibo()
{
    if (m_authDlg)
        m_authDlg->send(m_textEdit->toPlainText(), QString());
}

// An older success box is removed before the new one takes its place in m_successBox.
void VokShareDlg::onSendSucceeded()
{
    close();
    onMsgClicked();
    m_successBox = TovMessageBox::information(tr("send weibo successfully!"));
    if (!m_successBox)
        return;
    connect(m_successBox, &TovMessageBox::clicked, this, &VokShareDlg::onMsgClicked);
    // Only this box: a later success keeps its own five seconds. The timer
    // goes with its box.
    const QPointer<TovMessageBox> box = m_successBox;
    auto* timer = new QTimer(m_successBox);
    timer->setObjectName(QStringLiteral("selfCloseTimer"));
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, box] {
        if (box && box == m_successBox)
            onMsgClicked();
    });
    timer->start(SuccessBoxMs);
}

// Serves the click on the box, its timer and the next success, and does nothing without a box. The
// member is emptied before close(), so a call that comes back here during the closing finds no box
// to close twice.
void VokShareDlg::onMsgClicked()
{
    const QPointer<TovMessageBox> box = m_successBox;
    m_successBox = nullptr;
    if (box)
        box->close();
    // Closing may already have taken it.
    if (box)
        box->deleteLater();
}

void VokShareDlg::onSendFailed()
{
    m_errorLabel->setText(tr("send weibo failed!"));
    // The post is over: Share tries again.
    m_sending = false;
}

// The dialog stays open with its text and shows no error, since the user chose to stop; Share
// works again.
void VokShareDlg::onAuthCanceled()
{
    m_sending = false;
}

// Stored at once, without waiting for a post. As the wait runs from the time already stored,
// ticking the box moves the next proposal from one day after this one to seven.
void VokShareDlg::onRemindWeeklyClicked(bool checked)
{
    AppPref::instance()->setValue(weeklyKey(currentUid()), checked);
}
