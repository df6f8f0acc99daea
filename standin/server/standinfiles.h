#pragma once

#include <filesystem>
#include <string>

// Reading the files the stand-in serves.
namespace standinfiles {

bool readFile(const std::filesystem::path& path, std::string& content);
// A request path below a served folder; ".." and absolute parts never leave
// it.
bool resolveBelow(const std::filesystem::path& base, const std::string& relative, std::filesystem::path& result);
std::string contentType(const std::filesystem::path& path);

} // namespace standinfiles
