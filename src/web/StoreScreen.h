#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "web/PageViewer.h"

#include <optional>
#include <string>
#include <vector>

namespace identity {
class LocalStore;
}

namespace web {

// The store, a section of the hub: the product list (frame 3), the detail of the chosen product with its card
// (frame 4), and its purchase page (frame 5): inside the app in the page viewer for a "Mix", in the system
// browser for every other type, the empty one too.
class StoreScreen : public stage::Clip {
public:
    static constexpr bool kReturnsToParent = true;

    static constexpr const char* kInAppType = "Mix";

    StoreScreen();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    // What the last ready reply of this visit to the detail said.
    struct Product {
        std::string appId;
        std::string name;
        std::string price;
        std::string type;
    };

    void frameOpening();
    void frameList();
    void frameDetail();
    void framePurchase();
    void showProduct(const std::string& name, const std::string& price, const std::string& type);
    std::string purchaseLink();
    void backToMenu();

    PageViewer m_viewer;
    identity::LocalStore* m_store = nullptr;
    std::optional<Product> m_shown;
};

} // namespace web
