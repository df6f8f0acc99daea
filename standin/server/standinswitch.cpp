/*
 * Reads fault texts into StandinSwitch values and hands them out to requests by path.
 * parseAssignment splits off the path and leaves the rest to parse, which fills a local value and
 * copies it to the result only once the text is accepted. The map is reached only under its mutex,
 * and take returns a copy, so a request can go on using its fault after the entry is gone.
 */
#include "standinswitch.h"

#include <cstdlib>

namespace {
// Accepts digits only: a sign, a blank or an empty text gives false and leaves ms as it was.
bool toMs(const std::string& text, int& ms)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    ms = std::atoi(text.c_str());
    return true;
}
} // namespace

bool StandinSwitch::parse(const std::string& text, StandinSwitch& result)
{
    // Only the first colon separates, so the argument may hold more: "auth:ann:a:b" gives "auth"
    // and "ann:a:b". Without a colon the whole text is the kind.
    const size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const std::string arg = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    // Some conditions below also store the delay here through toMs. The kind is compared first, so
    // only the matching branch does so.
    StandinSwitch fault;
    if (kind == "redirect" && !arg.empty()) {
        fault.kind = Redirect;
        fault.location = arg;
    } else if (kind == "auth" && arg.find(':') != std::string::npos) {
        fault.kind = Unauthorized;
        // The user ends at the first colon and the password keeps the rest: "ann:a:b" gives "ann"
        // and "a:b".
        fault.user = arg.substr(0, arg.find(':'));
        fault.password = arg.substr(arg.find(':') + 1);
    } else if (kind == "404") {
        fault.kind = NotFound;
    } else if (kind == "500") {
        fault.kind = ServerError;
    } else if (kind == "stall" && toMs(arg, fault.delayMs)) {
        fault.kind = Stall;
    } else if (kind == "slow" && toMs(arg, fault.delayMs)) {
        fault.kind = Slow;
    } else if (kind == "trickle" && toMs(arg, fault.delayMs) && fault.delayMs > 0) {
        // A delay of 0 is refused here, while stall and slow accept it.
        fault.kind = Trickle;
    } else if (kind == "lie" && toMs(arg.substr(0, arg.find(':')), fault.delayMs) && fault.delayMs > 0) {
        fault.kind = Lie;
        const size_t colon = arg.find(':');
        // "lie:20" leaves the length to the default, "lie:20:500" announces 500, and "lie:20:" is
        // refused.
        const std::string length = colon == std::string::npos ? std::string() : arg.substr(colon + 1);
        if (colon != std::string::npos
            && (length.empty() || length.size() > 15 || length.find_first_not_of("0123456789") != std::string::npos))
            return false;
        fault.padBytes = length.empty() ? 1000000000000LL : std::atoll(length.c_str());
    } else if (kind == "pad" && !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos
               && arg.size() < 13) {
        fault.kind = Pad;
        // At most 12 digits get here, which fit a long long.
        fault.padBytes = std::atoll(arg.c_str());
    } else if (kind == "truncate" && (arg.empty() || toMs(arg, fault.delayMs))) {
        // Without an argument the delay stays 0.
        fault.kind = Truncate;
    } else if (kind == "norange") {
        fault.kind = IgnoreRange;
    } else if (kind == "malformed") {
        fault.kind = Malformed;
    } else if (kind == "miss" && !arg.empty()) {
        fault.kind = MissPart;
        fault.part = arg;
    } else {
        return false;
    }
    result = fault;
    return true;
}

// Splits at the first "=", so a later one stays in the argument: "/a=redirect:/b?c=1" gives the
// path "/a". The path is already written when parse then refuses the rest.
bool StandinSwitch::parseAssignment(const std::string& text, std::string& path, StandinSwitch& result)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || text.at(0) != '/')
        return false;
    path = text.substr(0, equals);
    return parse(text.substr(equals + 1), result);
}

void StandinSwitches::set(const std::string& path, const StandinSwitch& fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces an earlier switch on the path together with its remaining count.
    m_switches[path] = fault;
}

void StandinSwitches::remove(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_switches.erase(path);
}

void StandinSwitches::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_switches.clear();
}

bool StandinSwitches::contains(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_switches.count(path) > 0;
}

std::optional<StandinSwitch> StandinSwitches::take(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_switches.find(path);
    if (found == m_switches.end()) {
        // The longest prefix wins among the "*" entries.
        size_t best = 0;
        for (auto it = m_switches.begin(); it != m_switches.end(); ++it) {
            const std::string& key = it->first;
            if (key.empty() || key.back() != '*')
                continue;
            const std::string prefix = key.substr(0, key.size() - 1);
            if (path.compare(0, prefix.size(), prefix) == 0 && prefix.size() + 1 > best) {
                best = prefix.size() + 1;
                found = it;
            }
        }
    }
    if (found == m_switches.end())
        return std::nullopt;
    // Copied before the entry may be erased. With times 2, the first take leaves 1 and the second
    // removes the entry; -1 is never counted down.
    StandinSwitch fault = found->second;
    if (found->second.times > 0 && --found->second.times == 0)
        m_switches.erase(found);
    return fault;
}
