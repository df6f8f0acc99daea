/*
 * Shows the agreement in a read-only text view. The file is read once, in the constructor, so
 * later changes to it need a new sheet.
 */
#include "voklicensesheet.h"

#include <QTextEdit>

#include "apppref.h"
#include "vokwebpagetext.h"

VokLicenseSheet::VokLicenseSheet(QWidget* parent)
    : VokSheet(parent)
{
    setObjectName(QStringLiteral("VokLicenseSheet"));
    setTitle(tr("license view"));
    m_view = new QTextEdit(this);
    m_view->setObjectName(QStringLiteral("licenseView"));
    m_view->setReadOnly(true);
    m_view->setFocusPolicy(Qt::StrongFocus);
    addCenterWidget(m_view);
    setToolbarVisible(false);
    m_view->setHtml(agreementHtml(VokWebPageText::readHtmlsFile(QStringLiteral("agreement.html")),
                                  AppPref::instance()->isJapaneseEdition()));
}

// Outside the Japanese edition "a", a newline and "b" become "a<br/>b", because HTML would
// otherwise show the newline as a space.
QString VokLicenseSheet::agreementHtml(const QString& fileText, bool japaneseEdition)
{
    if (japaneseEdition)
        return fileText;
    QString text = fileText;
    return text.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
}
