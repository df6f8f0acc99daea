#pragma once

#include "voksheet.h"

class WebViewContainer;

// The page that shows a book's reading text: the book's own text, or for a
// book of the reciting kbase without one the answers of its items, put into
// the "text_read.html" template with the book's name and author.
class BookTextSheet : public VokSheet
{
    Q_OBJECT
public:
    // The kbase whose books are read as the answers of their items.
    static constexpr int AnswerTextKbase = 14;

    explicit BookTextSheet(QWidget* parent = nullptr);

    // Loads the book; hideHome hides the page's Home button (the learn page
    // opens it over a running session).
    void showBook(const QString& bookId, bool hideHome);

    // The web view, made on the first book. A book's text comes from
    // outside the program: the view runs no script of it and offers it no
    // object of the program.
    WebViewContainer* webView() const { return m_webView; }

    // The text as the page shows it: <pre> tags dropped, and a plain text
    // escaped with its line breaks kept.
    static QString preparedText(const QString& text);
    // The template with the book's name, author and prepared text put in.
    static QString pageHtml(const QString& pageTemplate, const QString& name, const QString& author,
                            const QString& text);

private:
    void ensureView();
    void loadText(const QString& bookId);
    static QString rawText(const QString& bookId, int kbiid);

    QFrame* m_frame = nullptr;
    WebViewContainer* m_webView = nullptr;
};
