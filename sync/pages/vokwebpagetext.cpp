/*
 * Finds and reads the shipped pages, rewrites their text, and decides which addresses count as the
 * program's own. Reading goes from the edition's file name to the plain one, both through the same
 * folder check. The rewriting functions take the text and return a changed copy, so a caller can
 * chain them in either order. Only the folder lookup and the edition choice depend on the
 * settings.
 */
#include "vokwebpagetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "vokutils.h"
#include "vokpref.h"

namespace VokWebPageText {

QString htmlsDir()
{
    VokPref* pref = Vok::settings();
    const QString root = pref ? pref->rootDir() : Vok::applicationDir();
    return root + QStringLiteral("/htmls");
}

static QString readPlainHtmlsFile(const QString& file);

// The edition's own version of a page ("study.html" read as "study.ja.html"
// in the Japanese edition, "study.zh.html" in the Chinese one), when the
// htmls folder holds one.
static QString editionFile(const QString& file)
{
    const VokPref* pref = Vok::settings();
    const QString edition = pref && pref->isJapaneseEdition() ? QStringLiteral("ja") : QStringLiteral("zh");
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    // Without a dot in the last path part there is no ending to insert before: "a.b/page" has its
    // dot at 1 and its slash at 3, and a name with neither gives -1 for both.
    if (dot <= file.lastIndexOf(QLatin1Char('/')))
        return QString();
    return file.left(dot) + QLatin1Char('.') + edition + file.mid(dot);
}

QString readHtmlsFile(const QString& file)
{
    const QString local = file.isEmpty() ? QString() : readPlainHtmlsFile(editionFile(file));
    // An edition file that is missing, unreadable or empty gives way to the plain file.
    return local.isEmpty() ? readPlainHtmlsFile(file) : local;
}

static QString readPlainHtmlsFile(const QString& file)
{
    const QString folder = QDir::cleanPath(htmlsDir());
    // The ".." parts must be resolved before the prefix test below, or "../x.html" would still
    // seem to begin with the folder. The slash added to the prefix rejects a sibling folder such
    // as "htmls2".
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + file);
    if (file.isEmpty() || QDir::isAbsolutePath(file) || !path.startsWith(folder + QLatin1Char('/')))
        return QString();
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(input.readAll());
}

QString withImageFolder(const QString& html, const QString& folder)
{
    const QString from = QStringLiteral("src=\"img/");
    if (!html.contains(from))
        return html;
    // Ends in "/img/" because the replaced text takes the opening quote and "img/" with it:
    // src="img/a.png" keeps only a.png" after the new address.
    const QString images = QUrl::fromLocalFile(QDir::cleanPath(folder) + QStringLiteral("/img/")).toString(QUrl::FullyEncoded);
    QString text = html;
    return text.replace(from, QStringLiteral("src=\"") + images);
}

QString withSignInHints(const QString& html, bool signedIn)
{
    QString text = html;
    return text.replace(QStringLiteral("_SHOW_"), signedIn ? QStringLiteral("display:none") : QString());
}

bool isRegistrationScheme(const QString& text)
{
    return text.startsWith(QLatin1String("_registration_scheme"));
}

QString signInDocument(const QString& serverBase, const QString& email, const QString& password,
                       const QString& loading)
{
    // One pass of arg(): a value that itself holds "%2" stays as it is.
    return QStringLiteral(
               "<html><body><script type=\"text/javascript\">window.onload=function(){var "
               "form=document.getElementById('login-form'); form.submit();}</script><div>%4...</div><form "
               "id=\"login-form\" action=\"%1sync3/login/dumb\" method=\"post\" style=\"display:none;\"><input "
               "name=\"LoginForm[email]\" value=\"%2\"><input name=\"LoginForm[password]\" type=\"password\" "
               "value=\"%3\"><input id=\"submit_btn\" type=\"submit\" name=\"yt0\"></form></body></html>")
        .arg(serverBase.toHtmlEscaped(), email.toHtmlEscaped(), password.toHtmlEscaped(), loading.toHtmlEscaped());
}

bool isTrustedPage(const QUrl& url, const QString& htmlsFolder, const QString& serverDomain)
{
    if (url.isLocalFile()) {
        const QString folder = QDir::cleanPath(htmlsFolder);
        const QString path = QDir::cleanPath(url.toLocalFile());
        // Compared with a slash at the end, so that a neighbour whose name merely begins with the
        // folder's name does not match.
        return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
    }
    const QUrl server(serverDomain);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return server.isValid() && !url.host().isEmpty() && scheme == server.scheme().toLower()
           && url.host().compare(server.host(), Qt::CaseInsensitive) == 0
           && url.port(defaultPort) == server.port(defaultPort);
}

} // namespace VokWebPageText
