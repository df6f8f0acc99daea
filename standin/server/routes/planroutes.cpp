// The account's pages of the product web site that the home page links to:
// the study plan ("mykalvo/schedule"), made of the user's schedules, where a
// plan for a kbase is set, and the leaderboard ("memstat/toplist") of the
// accounts by the items they have studied. The program fetches the plan
// with the user information.
#include <cstdlib>
#include <filesystem>
#include <map>

#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>

#include "standinfiles.h"
#include "standinplans.h"
#include "standinroutes.h"
#include "standinserver.h"
#include "standintext.h"

namespace {

// The most accounts the page asks the store for; a shorter list simply gives a shorter table.
constexpr int LeaderboardSize = 20;

// Takes text that comes from JSON, so a name such as "A&B" cannot turn into markup. The detour
// through std::string yields UTF-8, the charset both pages are sent with.
std::string escaped(const QString& text)
{
    return standintext::htmlEscaped(text.toStdString());
}

// The kbases the server knows, iid to name.
std::map<int, QString> kbaseNames(const StandinServer& server)
{
    std::map<int, QString> names;
    std::string content;
    // Without the file the map stays empty, and planTable then shows the kbases by number.
    if (!standinfiles::readFile(std::filesystem::path(server.root()) / "sync" / "basedata.json", content))
        return names;
    // Broken JSON, or a "kbases" that is not an array, ends as an empty array here, so the loop
    // below just does nothing.
    const QJsonArray kbases =
        QJsonDocument::fromJson(QByteArray::fromStdString(content)).object().value(QStringLiteral("kbases")).toArray();
    // An entry without a numeric iid lands under 0, and of two entries with the same iid the later
    // name wins.
    for (const QJsonValue& kbase : kbases)
        names[kbase.toObject().value(QStringLiteral("iid")).toInt()] =
            kbase.toObject().value(QStringLiteral("name")).toString();
    return names;
}

// Builds one row per plan in the order given. The names are read from disk on each call that has
// plans to show, so a changed basedata.json takes effect at the next page load.
std::string planTable(const StandinServer& server, const QVector<QJsonObject>& plans)
{
    if (plans.isEmpty())
        return "<p>No study plan yet: set one below.</p>";
    const std::map<int, QString> names = kbaseNames(server);
    std::string rows = "<table><tr><th>Kbase</th><th>Book</th><th>New items a day</th><th>Hours a day</th></tr>";
    for (const QJsonObject& plan : plans) {
        const int kbiid = plan.value(QStringLiteral("kbiid")).toInt();
        const auto name = names.find(kbiid);
        // The book is free text from the form's query, hence the escaping. A count that is missing
        // or no whole number shows as 0.
        rows += "<tr><td>" + escaped(name != names.end() ? name->second : QString::number(kbiid)) + "</td><td>"
                + escaped(plan.value(QStringLiteral("bkid")).toString()) + "</td><td>"
                + std::to_string(plan.value(QStringLiteral("count")).toInt()) + "</td><td>"
                + escaped(QString::number(plan.value(QStringLiteral("time")).toDouble())) + "</td></tr>";
    }
    return rows + "</table>";
}

// The form names no action, so the browser sends it back to the address it was loaded from, which
// keeps a "/site/xx" prefix. The field names must match the parameters schedulePage reads.
std::string planForm()
{
    return "<h2>Set a plan</h2><form method=\"get\"><p>Kbase <input name=\"kbiid\" value=\"1\" size=\"4\"> "
           "New items a day <input name=\"count\" value=\"10\" size=\"4\"> Hours a day "
           "<input name=\"time\" value=\"0.5\" size=\"4\"> Book <input name=\"bkid\" size=\"26\"> "
           "<input type=\"submit\" value=\"Save\"></p></form>";
}

void schedulePage(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    const std::string uid = server.signedInUser(request);
    // This comes before the parameters are looked at, so a form sent without a session stores
    // nothing.
    if (uid.empty()) {
        server.send(request, response, standintext::htmlPage("Study plan", "<p>Sign in to see your study plan.</p>"),
                    "text/html; charset=utf-8");
        return;
    }
    std::string note;
    // The presence of kbiid alone tells a submitted form from a plain visit; other fields left out
    // read as empty or 0.
    if (request.has_param("kbiid")) {
        // atoi and atof report no errors: "abc" becomes 0 and "12x" becomes 12. Whether the result
        // counts as a plan is left to StandinPlans::save.
        const StandinPlans::Plan plan{
            std::atoi(request.get_param_value("kbiid").c_str()), request.get_param_value("bkid"),
            std::atoi(request.get_param_value("count").c_str()), std::atof(request.get_param_value("time").c_str())};
        note = StandinPlans::save(server.store(), uid, plan) ? "<p>Saved: the program takes it at its next sync.</p>"
                                                             : "<p>That is no plan: a kbase and a count or hours.</p>";
    }
    // The plans are read after the save, so a plan just stored is already in the table under its
    // note.
    const std::string body = note + planTable(server, StandinPlans::of(server.store(), uid)) + planForm();
    server.send(request, response, standintext::htmlPage("Study plan", body), "text/html; charset=utf-8");
}

// Needs no sign-in: the uid only serves to mark the visitor's own row.
void leaderboardPage(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    const std::string uid = server.signedInUser(request);
    std::string body = "<table><tr><th>#</th><th>Name</th><th>Items studied</th></tr>";
    int place = 0;
    for (const StandinStore::Leader& leader : server.store().leaderboard(LeaderboardSize)) {
        // The std::string around the choice is needed, as two C strings cannot be joined with +.
        // Places run 1, 2, 3 in the store's order, so accounts with equal counts still get
        // different places.
        body += std::string(leader.uid == uid ? "<tr class=\"me\">" : "<tr>") + "<td>" + std::to_string(++place)
                + "</td><td>" + standintext::htmlEscaped(leader.username) + "</td><td>" + std::to_string(leader.studied)
                + "</td></tr>";
    }
    body += "</table>";
    server.send(request, response, standintext::htmlPage("Leaderboard", body), "text/html; charset=utf-8");
}

} // namespace

// "/site/en/mykalvo/schedule" also matches the "/site/(.*)" pattern of addSiteRoutes. The HTTP
// library takes the first registered pattern that matches, so these routes must be added before
// that one, or the prefixed addresses end in its 404. The handlers hold a reference to the server.
void addPlanRoutes(StandinServer& server)
{
    // The program opens them below the server's address, or below a site
    // language folder.
    server.http().Get(R"((/site/[a-z]{2})?/mykalvo/schedule)",
                      [&server](const httplib::Request& request, httplib::Response& response) {
                          schedulePage(server, request, response);
                      });
    server.http().Get(R"((/site/[a-z]{2})?/memstat/toplist)",
                      [&server](const httplib::Request& request, httplib::Response& response) {
                          leaderboardPage(server, request, response);
                      });
}
