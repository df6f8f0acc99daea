#pragma once

#include <QFrame>
#include <QPointer>

#include "tovmainwindow.h"
#include "voklogsheet.h"

class VokSheet;

// The program's one top-level window: the skinned main window frame with the
// page area in its central widget. Pages are built with the central widget
// as parent, sized to it and kept for reuse; the page stack follows their
// show and hide events. The window keeps its geometry ("mw_geometry",
// "mw_state") across runs.
class MainWindow : public TovMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(bool autoLogin, QWidget* parent = nullptr);
    ~MainWindow() override;

    bool autoLoginAtStart() const { return m_autoLogin; }
    VokLogSheet* logSheet() const { return m_logSheet; }
    // Shows a page over the whole page area.
    void showSheet(VokSheet* sheet);

signals:
    void signalSheetClosed(VokSheet* sheet);

public slots:
    void onSheetClosed(VokSheet* sheet);
    void onLog();
    void onLogin();
    void onMessageReceived(const QString& message) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restoreWindowGeometry();
    void saveWindowGeometry();
    bool canCloseAllSheets();

    bool m_autoLogin = true;
    QPointer<VokLogSheet> m_logSheet;
};
