/*
 * Reads whole files into memory, confines a requested path to a base folder and picks a reply's
 * content type from the file extension; the functions share no state.
 */
#include "standinfiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace standinfiles {

bool readFile(const fs::path& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // An empty file inserts nothing and sets only this stream's failbit, so it still yields "" and
    // true.
    std::ostringstream out;
    out << in.rdbuf();
    content = out.str();
    return true;
}

bool resolveBelow(const fs::path& base, const std::string& relative, fs::path& result)
{
    // relative_path() drops a leading "/", which would otherwise make the operator discard base.
    const fs::path candidate = (base / fs::path(relative).relative_path()).lexically_normal();
    const fs::path normalBase = base.lexically_normal();
    // Compares whole path elements, not characters: with base "a/b", "../bc/x" becomes "a/bc/x",
    // differs at "b" and is refused, leaving result untouched.
    const auto mismatch = std::mismatch(normalBase.begin(), normalBase.end(), candidate.begin(), candidate.end());
    if (mismatch.first != normalBase.end())
        return false;
    result = candidate;
    return true;
}

std::string contentType(const fs::path& path)
{
    // The comparison is case-sensitive, so ".PNG" gets the fallback type.
    const std::string ext = path.extension().string();
    if (ext == ".json")
        return "application/json";
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".mp3")
        return "audio/mpeg";
    if (ext == ".wav")
        return "audio/wav";
    if (ext == ".html")
        return "text/html; charset=utf-8";
    if (ext == ".txt" || ext == ".md5")
        return "text/plain";
    // The sync jobs recognise a zip by this type and unpack it.
    if (ext == ".zip")
        return "application/zip";
    return "application/octet-stream";
}

} // namespace standinfiles
