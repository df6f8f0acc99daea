#pragma once

#include <functional>

#include "tovmenubutton.h"

class QAction;

// A drop-down button that shows one kbase's name and lets the user pick
// another from a menu of all kbases (or of one kind). Picking one emits
// kbaseChanged(); setting one from code does not. The menu is built when it
// is first shown and kept until the kbase catalogue changes (a sync brought
// new kbases); setKbaseFilter() builds it again.
class VokChangeKbaseMenu : public TovMenuButton
{
    Q_OBJECT
public:
    explicit VokChangeKbaseMenu(QWidget* parent = nullptr);

    void setKbase(int kbiid);
    // The kbase of the user's current book, else the program's own kbase.
    void selectCurrentKbase();
    // Only kbases of that kind (VokKbases::kbaseKind); -1 lists every kind.
    // accepts, when given, keeps out the kbases it says no to as well; the
    // menu is built anew at once.
    void setKbaseFilter(int kind, std::function<bool(int kbiid)> accepts = {});
    int kbaseId() const { return m_kbiid; }
    int kbaseFilter() const { return m_kindFilter; }

signals:
    void kbaseChanged(int kbiid);

public slots:
    void onBeforeMenuShow();
    void onMenuTriggered(QAction* action);

private:
    void buildMenu();
    void showKbase(int kbiid);

    int m_kbiid = 0;
    int m_kindFilter = -1;
    std::function<bool(int)> m_accepts;
};
