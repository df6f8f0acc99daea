/*
 * Shows the study help in a web view that fills the whole sheet. loadHelp() lets the container
 * read the template, takes the text back and displays a copy whose pictures resolve to the help
 * folder.
 */
#include "vokhelpsheet.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "vokwebpagetext.h"
#include "webviewcontainer.h"

namespace {

const char* const HelpFile = "study_help/study.html";
const char* const HelpFolder = "study_help";

} // namespace

VokHelpSheet::VokHelpSheet(QWidget* parent)
    : VokSheet(parent)
{
    setObjectName(QStringLiteral("VokHelpSheet"));
    setTitle(tr("Help"));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("bookListFrame"));
    frame->setFrameStyle(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    m_container = new WebViewContainer(frame, true);
    layout->addWidget(m_container);
    addCenterWidget(frame);
    setToolbarVisible(false);
    setHomeButtonVisible(false);
}

// An empty template text ends the call before setHtml(), so what is on display is not replaced by
// a blank page.
void VokHelpSheet::loadHelp()
{
    m_container->loadTemplate(QLatin1String(HelpFile));
    const QString text = m_container->templateText();
    if (text.isEmpty())
        return;
    // The kept template stays as read; the copy shown finds its pictures.
    m_container->setHtml(VokWebPageText::withImageFolder(
        text, VokWebPageText::htmlsDir() + QLatin1Char('/') + QLatin1String(HelpFolder)));
}
