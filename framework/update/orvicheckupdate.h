#pragma once

#include <memory>

#include "tovdialog.h"

namespace Ui {
class orvicheckupdateClass;
}

// The small dialog that says "Check for Updates..." for the moments before a
// check the user asked for; closing it early calls the check off.
class orvicheckupdate : public TovDialog
{
    Q_OBJECT
public:
    explicit orvicheckupdate(Qt::WindowFlags flags = {});
    ~orvicheckupdate() override;

signals:
    void sigClose();

public slots:
    void on_close_btn();
    void retranslate();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::orvicheckupdateClass> ui;
};
