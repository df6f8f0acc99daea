/*
 * Loads a tab-separated list into a map once and answers lookups from it, putting listed and
 * requested paths through the same key().
 */
#include "standinrecordings.h"

#include <fstream>

namespace fs = std::filesystem;

StandinRecordings::StandinRecordings(const fs::path& list)
{
    std::ifstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        const size_t first = line.find('\t');
        // Without a first tab this stays npos too, so one test drops lines with fewer than two
        // tabs or no text.
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos || second + 1 >= line.size())
            continue;
        Recording recording{line.substr(first + 1, second - first - 1), line.substr(second + 1)};
        // A path listed twice keeps its later line.
        m_recordings[key(line.substr(0, first))] = recording;
    }
}

std::string StandinRecordings::key(const std::string& path)
{
    // "/books/./voices//a" and "books/voices/a" both become "books/voices/a".
    return fs::path(path).relative_path().lexically_normal().generic_string();
}

bool StandinRecordings::find(const std::string& path, Recording& recording) const
{
    const auto it = m_recordings.find(key(path));
    if (it == m_recordings.end())
        return false;
    recording = it->second;
    return true;
}
