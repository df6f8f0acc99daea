#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QProgressBar;
class TovMessageBox;
class VokDataMigrate;

// Shows the data migration while it runs: a message box without buttons
// whose text is the copy's latest line, with a bar over the tables. The box
// is made at the first start and closed when the thread ends; a failed copy
// is then reported in a box of its own. The main window starts the
// migration through here.
class VokMigrateProgress : public QObject
{
    Q_OBJECT
public:
    explicit VokMigrateProgress(VokDataMigrate* migrate, QObject* parent = nullptr);
    ~VokMigrateProgress() override;

    // Shows the box on the first call, then starts the copy's thread.
    void startMigrate();
    TovMessageBox* box() const;
    TovMessageBox* failureBox() const;

    // Width in pixels a progress line is elided to.
    static constexpr int TextWidth = 340;

public slots:
    void onLog(const QString& text);
    void onProgress(int tablesDone, int tableCount);
    void onMigrateFinished(int result, const QString& message);

private:
    void makeBox();

    VokDataMigrate* m_migrate;
    QPointer<TovMessageBox> m_box;
    QPointer<QProgressBar> m_bar;
    QPointer<TovMessageBox> m_failureBox;
};
