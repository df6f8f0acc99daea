/*
 * Keeps the page stack in step with show and hide events instead of explicit push and pop calls.
 * Showing an unknown page pushes it and hides the one beneath; hiding the top page with
 * "user_hide" set pops it and shows the next.
 */
#include "voksheetmanager.h"

#include <QPushButton>
#include <QVariant>

#include "voksheet.h"

VokSheet* VokSheetManager::at(int index) const
{
    return index >= 0 && index < m_stack.size() ? m_stack.at(index) : nullptr;
}

bool VokSheetManager::contains(const VokSheet* sheet) const
{
    return m_stack.contains(const_cast<VokSheet*>(sheet));
}

void VokSheetManager::slotShowEvent(VokSheet* sheet)
{
    // A page brought back by slotHideEvent is still on the stack and must not be pushed twice.
    if (!sheet || m_stack.contains(sheet))
        return;
    VokSheet* previous = m_stack.isEmpty() ? nullptr : m_stack.first();
    m_stack.prepend(sheet);
    // A page that goes away must not stay on the stack as a dangling pointer.
    connect(sheet, &QObject::destroyed, this, [this, sheet] { m_stack.removeAll(sheet); },
            Qt::UniqueConnection);
    if (!previous)
        return;

    if (!sheet->fixedBackText()) {
        QString text = previous->title();
        QString toolTip;
        // With a limit of 4, "Settings" becomes "Sett" with the full title as tool tip; "Home"
        // stays whole and clears the tool tip.
        if (text.size() > BackTextLength) {
            toolTip = text;
            text = text.left(BackTextLength);
        }
        sheet->setBackButtonText(text);
        sheet->setBackButtonToolTip(toolTip);
    }
    // Hiding a parent would hide its child page with it.
    if (sheet->parentWidget() == previous || previous->parentWidget() == sheet)
        return;
    // The new page is already first, so slotHideEvent ignores this hide.
    previous->hide();
}

void VokSheetManager::slotHideEvent(VokSheet* sheet)
{
    if (m_stack.isEmpty() || m_stack.first() != sheet || !sheet->property("user_hide").toBool())
        return;
    m_stack.removeFirst();
    if (!m_stack.isEmpty())
        m_stack.first()->show();
}

void VokSheetManager::popTo(VokSheet* target)
{
    if (m_stack.isEmpty() || !m_stack.contains(target))
        return;
    // With C on top of B and A, popTo(A) closes C, which brings up B, then closes B and stops at
    // A.
    VokSheet* top = m_stack.first();
    while (top != target) {
        top->closeSheet();
        if (m_stack.isEmpty())
            break;
        if (m_stack.first() == top) {
            // A page that refuses to close would hold the loop forever.
            qWarning("VokSheetManager::popTo stopped: the page on top stayed after its close action.");
            break;
        }
        top = m_stack.first();
    }
}

void VokSheetManager::resizeSheets(const QSize& size)
{
    for (int i = m_stack.size() - 1; i >= 0; --i)
        m_stack.at(i)->resize(size);
    emit resized(size);
}
