#pragma once

class QWidget;

// The tip a learn page shows while the program works offline: that an
// approximate krecord stands in for one whose content could not be fetched,
// or that an item's sound may be missing. Each kind shows at most once per
// page and session (the page's property "learn_tip_shown_%1", which the page
// clears when a session begins), and never again for a user who ticked
// "Do not show this tip later." and closed the box with OK (the per-user
// setting "%1/learn_tip_shown_%2").
class LearnOfflineTip
{
public:
    enum Kind { ApproximateKrecord = 0, NoSound = 1 };

    // Shows the tip of that kind for the page unless it was shown already.
    static void offer(QWidget* page, int kind);
};
