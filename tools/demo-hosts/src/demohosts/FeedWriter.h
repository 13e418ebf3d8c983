#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace demohosts {

// Builds the XML feeds: a root element holding `Song` elements, some of them inside wrapper
// elements, beside elements of other names that readers skip.
class FeedWriter {
public:
    using Children = std::vector<std::pair<std::string, std::string>>;

    explicit FeedWriter(std::string rootName);

    void openGroup(const std::string& name);
    void closeGroup();
    void element(const std::string& name, const std::string& text);
    void song(const Children& children);
    std::string finish();

    static std::string escape(std::string_view text);

private:
    std::string m_xml;
    std::vector<std::string> m_open;
};

} // namespace demohosts
