#include "checkcodewidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "voksessioncontroller.h"

namespace {

QFrame* rowFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return frame;
}

} // namespace

CheckCodeWidget::CheckCodeWidget(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    m_titleFrame = rowFrame(this, "checkCodeTitleFrame");
    m_titleLabel = new QLabel(tr("Check Code"), m_titleFrame);
    m_titleLabel->setObjectName(QStringLiteral("checkCodeLabel"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // The skin pads the label on its right; a padded label would otherwise
    // indent its text by half an "x" and stand out of a form's column of labels.
    m_titleLabel->setIndent(0);
    m_titleFrame->layout()->addWidget(m_titleLabel);

    m_codeEdit = new QLineEdit(this);
    m_codeEdit->setObjectName(QStringLiteral("checkCodeLineEdit"));

    m_imageLabel = new QLabel(this);
    m_imageLabel->setObjectName(QStringLiteral("checkCodeIconLabel"));
    m_imageLabel->setScaledContents(true);
    m_imageLabel->setAlignment(Qt::AlignCenter);

    m_buttonFrame = rowFrame(this, "checkCodeButtonFrame");
    m_refreshButton = new QPushButton(tr("Change Another"), m_buttonFrame);
    m_refreshButton->setObjectName(QStringLiteral("checkCodeButton"));
    m_refreshButton->setCursor(Qt::PointingHandCursor);
    m_refreshButton->setFocusPolicy(Qt::NoFocus);
    m_buttonFrame->layout()->addWidget(m_refreshButton);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleFrame, 0);
    layout->addWidget(m_codeEdit, 100);
    layout->addWidget(m_imageLabel, 0);
    layout->addWidget(m_buttonFrame, 0);

    connect(m_refreshButton, &QPushButton::clicked, this, &CheckCodeWidget::onGetCheckCodeClicked);
    connect(VokSessionController::instance(), &VokSessionController::getCheckCodeSucceed, this,
            &CheckCodeWidget::onCheckCodeSucceed);
    connect(VokSessionController::instance(), &VokSessionController::getCheckCodeFailed, this,
            &CheckCodeWidget::onCheckCodeFailed);
}

void CheckCodeWidget::setTitleVisible(bool visible)
{
    m_titleFrame->setVisible(visible);
}

void CheckCodeWidget::onGetCheckCodeClicked()
{
    // The server keeps the newest code only, and a refused request used the
    // one typed: left in the field it would be refused a second time.
    m_codeEdit->clear();
    VokSessionController::instance()->getCheckCode();
}

void CheckCodeWidget::onCheckCodeSucceed()
{
    // A file that is no picture gives an empty pixmap: the label shows nothing.
    m_imageLabel->setPixmap(QPixmap(VokSessionController::instance()->checkCodeImagePath()));
    m_imageLabel->setToolTip(QString());
}

void CheckCodeWidget::onCheckCodeFailed()
{
    m_imageLabel->setText(tr("Not loaded"));
    m_imageLabel->setToolTip(tr("The check code could not be loaded. Click \"%1\" to try again.")
                                 .arg(m_refreshButton->text()));
}
