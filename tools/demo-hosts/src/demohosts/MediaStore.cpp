#include "demohosts/MediaStore.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace demohosts {

namespace fs = std::filesystem;

MediaStore::MediaStore(fs::path root) : m_root(std::move(root)) {}

std::optional<fs::path> MediaStore::resolve(std::string_view urlPath) const {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (start <= urlPath.size()) {
        std::size_t end = urlPath.find('/', start);
        if (end == std::string_view::npos)
            end = urlPath.size();
        const std::string_view segment = urlPath.substr(start, end - start);
        if (segment == "." || segment == "..")
            return std::nullopt;
        if (segment.find('\\') != std::string_view::npos || segment.find('\0') != std::string_view::npos)
            return std::nullopt;
        if (!segment.empty())
            segments.push_back(segment);
        start = end + 1;
    }
    if (segments.empty())
        return std::nullopt;
    fs::path candidate = m_root;
    for (std::string_view s : segments)
        candidate /= fs::path(std::string(s));

    std::error_code ec;
    const fs::path realRoot = fs::canonical(m_root, ec);
    if (ec)
        return std::nullopt;
    const fs::path real = fs::canonical(candidate, ec);
    if (ec)
        return std::nullopt;
    // Compare whole path components so that "/data/media2" is not taken as inside "/data/media".
    auto r = realRoot.begin();
    auto p = real.begin();
    for (; r != realRoot.end(); ++r, ++p) {
        if (p == real.end() || *p != *r)
            return std::nullopt;
    }
    if (!fs::is_regular_file(real, ec))
        return std::nullopt;
    return real;
}

std::optional<std::string> MediaStore::readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string MediaStore::contentType(const fs::path& file, std::string_view head) {
    const std::string ext = file.extension().string();
    if (ext == ".mp3")
        return "audio/mpeg";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".png")
        return "image/png";
    if (ext == ".mp4")
        return "video/mp4";
    if (ext == ".xml")
        return "text/xml; charset=utf-8";
    if (head.size() >= 3 && static_cast<unsigned char>(head[0]) == 0xFF &&
        static_cast<unsigned char>(head[1]) == 0xD8)
        return "image/jpeg";
    if (head.size() >= 4 && head.substr(0, 4) == "\x89PNG")
        return "image/png";
    return "application/octet-stream";
}

} // namespace demohosts
