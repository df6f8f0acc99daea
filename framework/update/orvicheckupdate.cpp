#include "orvicheckupdate.h"

#include <QCloseEvent>

#include "tovwidgethelper.h"
#include "ui_orvicheckupdate.h"

orvicheckupdate::orvicheckupdate(Qt::WindowFlags flags)
    : TovDialog(nullptr, flags)
    , ui(std::make_unique<Ui::orvicheckupdateClass>())
{
    // The form is not searched for slots by name (the dialog's own on_...
    // slots are no buttons of it): its one button is joined below.
    ui->setupUi(this);
    setObjectName(QStringLiteral("tovf_checkupdate_dlg"));
    helper()->setGeometryParts(false, false, false);
    connect(ui->pushButton_close, &QPushButton::clicked, this, &orvicheckupdate::on_close_btn);
    retranslate();
    adjustSizeLater();
    ui->progressBar->hide();
    ui->pushButton_close->hide();
}

orvicheckupdate::~orvicheckupdate() = default;

void orvicheckupdate::retranslate()
{
    ui->retranslateUi(this);
    helper()->setWindowTitle(tr("Check for Updates"));
    ui->pushButton_close->setText(QCoreApplication::translate("QDialogButtonBox2222", "&Close"));
}

void orvicheckupdate::on_close_btn()
{
    close();
}

void orvicheckupdate::closeEvent(QCloseEvent* event)
{
    emit sigClose();
    event->accept();
    TovDialog::closeEvent(event);
}
