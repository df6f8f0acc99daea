#pragma once

#include <filesystem>
#include <map>
#include <string>

// The recorded voices the voice server has of the demo's words without a
// file for each: a list the build writes ("voice/recordings.tsv" under the
// served folder), one voice a line as "path<TAB>language<TAB>text", the path
// as the program asks for it below the voice server ("books/voices/...").
// The speech program speaks a listed voice when it is asked for; a voice the
// list does not name stays missing, as on a real voice server.
class StandinRecordings
{
public:
    struct Recording
    {
        std::string language;
        std::string text;
    };

    // Reads the list; a missing or unreadable list names no voice.
    explicit StandinRecordings(const std::filesystem::path& list);

    // The recording of a request path below the voice server ("/books/..."
    // or "books/..."; "." and doubled slashes as the path resolves).
    bool find(const std::string& path, Recording& recording) const;

private:
    static std::string key(const std::string& path);

    std::map<std::string, Recording> m_recordings;
};
