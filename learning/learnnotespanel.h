#pragma once

#include <QFrame>

class QCheckBox;
class QTabWidget;
class VokCloudWidget;

// The lower part of the learn page: one tab, "cloud", holding the word cloud
// of the session in a scroll area, with the "Multi-select mode" check box in
// the tab bar's corner. The page feeds the cloud and listens to it and to
// the check box; the panel keeps the object names the skins style by
// ("notesFrame", "cloudScroller", "multiSelect") and the tab's skin icon.
class LearnNotesPanel : public QFrame
{
    Q_OBJECT
public:
    explicit LearnNotesPanel(QWidget* parent = nullptr);

    VokCloudWidget* cloud() const { return m_cloud; }
    QCheckBox* multiSelectBox() const { return m_multiSelectBox; }

    // Shows or hides the tabs; the frame itself stays in the splitter.
    void setTabsVisible(bool visible);
    // The cloud tab's icon of the skin now in use.
    void updateSkinIcon();

private:
    QTabWidget* m_tabs = nullptr;
    VokCloudWidget* m_cloud = nullptr;
    QCheckBox* m_multiSelectBox = nullptr;
};
