// The product web site's pages that the program opens: about, help, legal,
// contact, agreement, software and feedback pages, and a mailbox page that
// shows the mails the stand-in "sent" (recovery tickets), so a demo user can
// reset a password.
#include <ctime>

#include <httplib.h>

#include "standinroutes.h"
#include "standinserver.h"
#include "standintext.h"

namespace {

// A fixed page. Its text goes into the HTML unescaped, so it must be valid markup as written.
struct Page
{
    // Looked for anywhere in the path, not only at its end: "feedback/app/" matches
    // "en/feedback/app/7" but not "en/feedback/app".
    const char* suffix;
    const char* title;
    const char* text;
};

// The first entry found in the path wins, so an entry whose suffix contains another's has to stand
// before it.
const Page Pages[] = {
    {"company/view/about", "About us", "Vok is a program for memorising vocabulary with spaced repetition."},
    {"company/view/help", "Help center", "Pick a book, learn a few items a day and review what comes due."},
    {"company/view/law", "Legal notice", "This is the local stand-in of the product web site."},
    {"company/view/contact", "Contact us", "Write to support@example.com."},
    {"company/view/agreement", "User agreement", "Use the program and its content for your own learning."},
    {"software", "Software", "The desktop program for Linux, with its updater."},
    {"feedback/app/", "Feedback", "Tell us what works and what does not."},
    {"callbackApi/weiboAuth", "Authorisation", "The program has its answer; this window closes by itself."},
};

std::string page(const std::string& title, const std::string& body)
{
    return standintext::htmlPage(title, body);
}

// Lists the store's mails for any visitor, without asking who is signed in.
std::string mailbox(StandinServer& server)
{
    std::string body;
    const std::vector<StandinStore::Mail> mails = server.store().mails();
    if (mails.empty())
        body = "<p>No mail has been sent.</p>";
    // Walks backwards, so the last mail in the store's list is on top.
    for (auto it = mails.rbegin(); it != mails.rend(); ++it) {
        body += "<h2>" + standintext::htmlEscaped(it->subject) + "</h2><p>To: " + standintext::htmlEscaped(it->email)
                + "</p><pre>" + standintext::htmlEscaped(it->body) + "</pre>";
    }
    return page("Mailbox", body);
}

} // namespace

// The pattern takes every path below "/site/", so more specific routes there have to be registered
// earlier.
void addSiteRoutes(StandinServer& server)
{
    server.http().Get("/site/(.*)", [&server](const httplib::Request& request, httplib::Response& response) {
        // The part after "/site/", for example "en/company/view/about".
        const std::string path = request.matches[1];
        // The 8 is the length of "/mailbox". The size check must come first: with a shorter path
        // the subtraction would wrap around and compare would throw. "en/mailbox" matches,
        // "mymailbox" does not.
        if (path == "mailbox" || (path.size() >= 8 && path.compare(path.size() - 8, 8, "/mailbox") == 0)) {
            server.send(request, response, mailbox(server), "text/html; charset=utf-8");
            return;
        }
        const std::string uid = server.signedInUser(request);
        const std::optional<StandinStore::Account> account = server.store().accountById(uid);
        // Without an account the line is left out and the page is otherwise the same.
        const std::string who = account ? "<p>Signed in as " + standintext::htmlEscaped(account->username) + ".</p>"
                                        : std::string();
        for (const Page& known : Pages) {
            if (path.find(known.suffix) != std::string::npos) {
                server.send(request, response, page(known.title, who + "<p>" + known.text + "</p>"),
                            "text/html; charset=utf-8");
                return;
            }
        }
        response.status = 404;
        response.set_content(page("Not found", "<p>There is no such page.</p>"), "text/html; charset=utf-8");
    });
}
