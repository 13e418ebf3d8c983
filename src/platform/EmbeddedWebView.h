#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// A rectangle of the stage in design units (the 480 x 800 design the stage is drawn in, before the window
// scales it).
struct DesignRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// What an embedded view reports. Every event comes on the event thread, never inside a call to the view, and
// none comes once the view is disposed.
struct EmbeddedWebEvents {
    // A page could not be loaded (no host, refused, an HTTP error page is not one): `detail` is for the log.
    std::function<void(const std::string& detail)> error;
    // The view is about to leave its page for `url` (a link followed, a load asked for, history moved).
    std::function<void(const std::string& url)> locationChanging;
    // A page has loaded completely.
    std::function<void()> loadComplete;
};

// A web view laid over the stage at a viewport rectangle in design units: the platform keeps it over that
// part of the stage as the window scales. Pages are followed inside the view, with their own history.
//
// All calls are no-ops after dispose(); destroying the view disposes of it. goBack() and goForward() do
// nothing when canGoBack() / canGoForward() say no.
class EmbeddedWebView {
public:
    virtual ~EmbeddedWebView() = default;
    virtual void setEvents(EmbeddedWebEvents events) = 0;
    virtual void load(const std::string& url) = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    // Removes the viewport from the stage and lets the page go; no event comes after it.
    virtual void dispose() = 0;
    virtual bool isOpen() const = 0;
};

class EmbeddedWebViews {
public:
    virtual ~EmbeddedWebViews() = default;
    // A view shown at once over `viewport`, empty until load().
    virtual std::unique_ptr<EmbeddedWebView> create(const DesignRect& viewport) = 0;
};

// For a platform without embedded views: its views stay empty and report nothing.
EmbeddedWebViews& embeddedWebViewsUnavailable();

} // namespace platform
