#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace demohosts {

// One host's media folder. URL paths are resolved strictly inside it: a path with a "." or ".."
// segment, a backslash or a NUL is refused, and so is anything whose real location (after
// following links) lies outside the folder.
class MediaStore {
public:
    explicit MediaStore(std::filesystem::path root);

    const std::filesystem::path& root() const { return m_root; }
    // The regular file a decoded URL path names, or nothing.
    std::optional<std::filesystem::path> resolve(std::string_view urlPath) const;
    // Reads a resolved file; nothing when it cannot be read.
    static std::optional<std::string> readFile(const std::filesystem::path& file);
    // By file ending, or by the first bytes for names without a known ending (advert files).
    static std::string contentType(const std::filesystem::path& file, std::string_view head);

private:
    std::filesystem::path m_root;
};

} // namespace demohosts
