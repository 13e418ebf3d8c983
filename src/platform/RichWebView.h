#pragma once

#include "platform/Picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct RichWebSettings {
    bool weakActivity = false; // a mobile-platform option; desktop views ignore it
    bool pictureCapture = true;
    bool cookies = true;
    bool crossSiteCookies = true;
    bool locationAccess = true;
    bool zoom = false;
    bool scrollBounce = true;
    std::uint32_t backgroundArgb = 0xffffffff;
    bool runtimePrefix = true;
};

struct RichWebEvents {
    std::function<void()> backKey;
    std::function<void()> pageStarted;
    std::function<void(int percent)> pageProgress;
    std::function<void()> pageFinished;
    std::function<void(const std::string& detail)> sslError;
    std::function<void(const std::string& message)> messageReceived;
    std::function<void(std::shared_ptr<const Picture>)> pictureCaptured;
    std::function<void(double x, double y)> touch;
};

// A native web view laid over the whole app. Events come on the event thread, never inside a call. After
// close() no event comes. Destroying the view closes it.
class RichWebView {
public:
    virtual ~RichWebView() = default;
    virtual std::string sdkVersion() const = 0;
    virtual void setEvents(RichWebEvents events) = 0;
    virtual void apply(const RichWebSettings& settings) = 0;
    virtual void open(const std::string& url, int x, int y, int widthPx, int heightPx) = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

class RichWebViews {
public:
    virtual ~RichWebViews() = default;
    virtual std::unique_ptr<RichWebView> create() = 0;
    // The screen the view covers, in device pixels.
    virtual int screenWidthPx() const = 0;
    virtual int screenHeightPx() const = 0;
};

} // namespace platform
