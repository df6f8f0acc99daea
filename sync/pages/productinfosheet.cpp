/*
 * Shows one HTML page as wrapped rich text in a label at the top of a frame. The constructor
 * leaves the label empty, so loadPage() has to run before there is anything to read.
 */
#include "productinfosheet.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "vokhtmltemplate.h"
#include "vokwebpagetext.h"

ProductInfoSheet::ProductInfoSheet(QWidget* parent)
    : VokSheet(parent)
{
    setObjectName(QStringLiteral("ProductInfoSheet"));
    setTitle(tr("Product Information"));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("bookListFrame"));
    frame->setFrameStyle(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(frame);
    m_label->setObjectName(QStringLiteral("productInfoLabel"));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::RichText);
    m_label->setOpenExternalLinks(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_label);
    layout->addStretch(1);
    addCenterWidget(frame);
    setToolbarVisible(false);
    setHomeButtonVisible(false);
}

void ProductInfoSheet::loadPage()
{
    // Empty text counts as not loaded, so a read that gave nothing is tried again on the next
    // call.
    if (m_text.isEmpty() || VokHtmlTemplate::isCacheDisabled())
        m_text = VokWebPageText::readHtmlsFile(QStringLiteral("product_info.html"));
    // After an empty read the label keeps what it showed before.
    if (!m_text.isEmpty())
        m_label->setText(m_text);
}
