#pragma once

#include <QFrame>
#include <QString>

class QTemporaryFile;
class QUrl;
class QWebEngineView;

// A web view for documents the program composes from its own HTML templates
// and content data: no JavaScript, no plug-ins and no object of the program
// that a page could call. Links open in the desktop's browser, never inside
// the view.
class VokReadingView : public QFrame
{
    Q_OBJECT
public:
    explicit VokReadingView(QWidget* parent = nullptr);
    ~VokReadingView() override;

    // Reads the template file of the program's htmls folder, once, or every
    // time when the setting "disable_css_cache" is on. A file that cannot be
    // read leaves an empty template.
    void loadTemplate(const QString& file);
    QString templateText() const { return m_templateText; }

    void setHtml(const QString& html);
    // The document last given to setHtml.
    QString html() const { return m_html; }

    QWebEngineView* view() const { return m_view; }

    // Documents larger than this go through a file: the engine cannot take
    // them as an inline document.
    static constexpr int InlineLimit = 1500 * 1024;

private:
    void openLink(const QUrl& url);

    QWebEngineView* m_view = nullptr;
    QString m_templateText;
    QString m_templateFile;
    QString m_html;
    QTemporaryFile* m_largeDocument = nullptr;
};
