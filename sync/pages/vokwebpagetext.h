#pragma once

#include <QString>

class QUrl;

// The text work behind the program's web pages, without a web engine: where
// the shipped pages are, how their pictures and sign-in hints are filled in,
// the sign-in document of the server's pages, which page texts mean what,
// and which pages may talk to the program.
namespace VokWebPageText {

// "<program root>/htmls", where the program's own pages are.
QString htmlsDir();
// A file of the htmls folder, whole, decoded as UTF-8, the edition's own
// version ("name.zh.html", "name.ja.html") first where there is one; empty
// when it cannot be read or when the name would lead out of the folder.
QString readHtmlsFile(const QString& file);
// Every src="img/ of the text points into the img folder below folder
// instead, as a file address, so that a page shown from memory still finds
// the pictures that lie beside its file.
QString withImageFolder(const QString& html, const QString& folder);
// The "_SHOW_" markers of the quick help: empty (the hints show) while
// nobody is signed in, else "display:none".
QString withSignInHints(const QString& html, bool signedIn);
// True for a page text that asks for the registration page: one that begins
// with "_registration_scheme".
bool isRegistrationScheme(const QString& text);
// The document that signs the web view in: it posts the e-mail and password
// to "<server>sync3/login/dumb" as soon as it has loaded, showing
// "<loading>..." meanwhile. Every value is HTML-escaped, so quotes and
// angle brackets in a password reach the server as typed.
QString signInDocument(const QString& serverBase, const QString& email, const QString& password,
                       const QString& loading);
// Whether a page at url may use the "notifier" object: a file of the htmls
// folder, or a page of the configured server (same scheme, host and port).
bool isTrustedPage(const QUrl& url, const QString& htmlsFolder, const QString& serverDomain);

} // namespace VokWebPageText
