/*
 * Builds a book's reading page as one HTML string and hands it to a web view. showBook sets the
 * order: the view is made first because loadText uses it unchecked, then the text is fetched,
 * turned into HTML and put into the template. The two static helpers, preparedText and pageHtml,
 * work on their arguments alone and touch no widget.
 */
#include "booktextsheet.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QVBoxLayout>

#include "vokbooks.h"
#include "vokkrecords.h"
#include "webviewcontainer.h"

BookTextSheet::BookTextSheet(QWidget* parent)
    : VokSheet(parent)
{
    setToolbarVisible(false);
}

void BookTextSheet::showBook(const QString& bookId, bool hideHome)
{
    ensureView();
    loadText(bookId);
    setHomeButtonVisible(!hideHome);
}

void BookTextSheet::ensureView()
{
    // The frame and the view are built once and refilled for each later book.
    if (m_webView)
        return;
    m_frame = new QFrame;
    m_frame->setObjectName(QStringLiteral("bookTextFrame"));
    m_frame->setFrameStyle(QFrame::NoFrame);
    m_webView = new WebViewContainer(nullptr, false);
    m_webView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_webView);
    m_frame->setLayout(layout);
    addCenterWidget(m_frame);
}

void BookTextSheet::loadText(const QString& bookId)
{
    setTitle(tr("text"));
    const VokBook book = VokBooks::instance()->bookById(bookId);
    // The template has to be loaded before templateText() is read for pageHtml below.
    m_webView->loadTemplate(QStringLiteral("text_read.html"));
    const QString text = preparedText(rawText(bookId, book.kbiid));
    m_webView->setHtml(pageHtml(m_webView->templateText(), book.displayName(), book.authorNick, text));
}

QString BookTextSheet::rawText(const QString& bookId, int kbiid)
{
    QString text = VokBooks::instance()->textByBookId(bookId, QStringLiteral("text"), 0);
    // The answers stand in only when the book has no text of its own; an empty text in another
    // kbase stays empty.
    if (text.isEmpty() && kbiid == AnswerTextKbase) {
        QVector<VokKrecord> items;
        VokKrecords::instance()->getKrecords(bookId, items, 0, 0, false, false, VokSqlCondition(),
                                             QStringLiteral(" order by ord"));
        QStringList answers;
        for (const VokKrecord& item : qAsConst(items))
            answers << item.answer;
        text = answers.join('\n');
    }
    return text;
}

QString BookTextSheet::preparedText(const QString& text)
{
    QString prepared = text;
    // The tags go before the rich text test: "<pre>a\nb</pre>" would pass as HTML and lose its
    // line break, while the bare "a\nb" is taken as plain and becomes "a<br>b".
    if (!prepared.isEmpty())
        prepared.remove(QRegularExpression(QStringLiteral("</?pre>"), QRegularExpression::CaseInsensitiveOption));
    if (!Qt::mightBeRichText(prepared))
        prepared = prepared.toHtmlEscaped().replace('\n', QStringLiteral("<br>"));
    return prepared;
}

QString BookTextSheet::pageHtml(const QString& pageTemplate, const QString& name, const QString& author,
                                const QString& text)
{
    // The text goes in last, so a placeholder word inside it stays as written.
    QString html = pageTemplate;
    // Name and author are plain text and are escaped here; the text is HTML already and goes in
    // unchanged.
    html.replace(QStringLiteral("_BOOK_NAME_"), name.toHtmlEscaped());
    html.replace(QStringLiteral("_BOOK_AUTHOR_"), author.toHtmlEscaped());
    html.replace(QStringLiteral("_BOOK_TEXT_"), text);
    return html;
}
