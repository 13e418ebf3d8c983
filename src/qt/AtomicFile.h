#pragma once

#include <optional>
#include <string>

namespace qtplatform {

// Whole-file writes that a crash or power loss can never leave half done: the bytes go to a temporary file in
// the same folder, are flushed to the disk, and then take the final name in one rename; the folder is flushed
// too so that the rename itself survives.
class AtomicFile {
public:
    enum class Mode { Replace, CreateOnly };

    // Writes bytes as the file's whole content with permissions `permissions` (for example 0600). With
    // CreateOnly an existing file is left as it is and the call returns false. error, when given, says why a
    // write failed.
    static bool write(const std::string& path, const std::string& bytes, unsigned permissions,
                      Mode mode = Mode::Replace, std::string* error = nullptr);
    // The whole content, or nothing when the file cannot be read.
    static std::optional<std::string> read(const std::string& path);
    // Removes temporary files that a write killed half way left beside path.
    static void removeLeftovers(const std::string& path);
};

} // namespace qtplatform
