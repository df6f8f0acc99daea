#pragma once

#include <QObject>
#include <QSize>
#include <QVector>

#include "voksingleton.h"

class VokSheet;

// The page stack of the main window: it learns from the pages' own show and
// hide events which page is on top, hides the page beneath a new one, brings
// the previous page back when the user closes the top one, and unwinds to a
// given page. Index 0 is the top; the first page pushed is the last.
class VokSheetManager : public QObject, public VokSingleton<VokSheetManager>
{
    Q_OBJECT
    friend class VokSingleton<VokSheetManager>;
public:
    int count() const { return m_stack.size(); }
    VokSheet* at(int index) const;
    bool contains(const VokSheet* sheet) const;
    void popTo(VokSheet* target);
    void resizeSheets(const QSize& size);

    // A title longer than this is cut on the back button of the next page.
    static constexpr int BackTextLength = 4;

signals:
    void resized(const QSize& size);

public slots:
    void slotShowEvent(VokSheet* sheet);
    void slotHideEvent(VokSheet* sheet);

private:
    VokSheetManager() = default;

    QVector<VokSheet*> m_stack;
};
