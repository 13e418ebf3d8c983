#include "qt/webengine/WebEngineEmbeddedView.h"

#include <QEvent>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace qtplatform {
namespace {

class WindowFilter : public QObject {
public:
    explicit WindowFilter(WebEngineEmbeddedView& view) : m_view(view) {}
    bool eventFilter(QObject*, QEvent* event) override { return m_view.windowEvent(event); }

private:
    WebEngineEmbeddedView& m_view;
};

} // namespace

WebEngineEmbeddedView::WebEngineEmbeddedView(QWebEngineProfile& profile, QWidget& window,
                                             platform::DesignRect viewport, ViewportMapper mapper)
    : m_window(&window), m_viewport(viewport), m_mapper(std::move(mapper)),
      m_context(std::make_unique<QObject>()), m_filter(std::make_unique<WindowFilter>(*this)) {
    // Owned by the window from here on: it goes with the window, or at dispose().
    m_view = new QWebEngineView(m_window);
    auto* page = new QWebEnginePage(&profile, m_view);
    m_view->setPage(page);

    QObject::connect(page, &QWebEnginePage::loadStarted, m_context.get(), [this] {
        m_loading = true;
        m_stopped = false;
        const std::string target =
            (m_view ? m_view->page()->requestedUrl() : QUrl()).toString().toStdString();
        post([target](const platform::EmbeddedWebEvents& e) {
            if (e.locationChanging) {
                e.locationChanging(target);
            }
        });
    });
    QObject::connect(page, &QWebEnginePage::loadFinished, m_context.get(), [this](bool ok) {
        m_loading = false;
        if (m_stopped) {
            m_stopped = false;
            return;
        }
        if (ok) {
            post([](const platform::EmbeddedWebEvents& e) {
                if (e.loadComplete) {
                    e.loadComplete();
                }
            });
            return;
        }
        // The address carries the member credential: only its host is told.
        const std::string detail = "cannot load a page of " + QUrl(url()).host().toStdString();
        post([detail](const platform::EmbeddedWebEvents& e) {
            if (e.error) {
                e.error(detail);
            }
        });
    });
    m_window->installEventFilter(m_filter.get());
    fit();
    m_view->show();
    m_view->raise();
}

WebEngineEmbeddedView::~WebEngineEmbeddedView() {
    dispose();
}

void WebEngineEmbeddedView::load(const std::string& url) {
    if (!m_view) {
        return;
    }
    m_requested = QString::fromStdString(url);
    m_view->load(QUrl(m_requested));
}

bool WebEngineEmbeddedView::canGoBack() const {
    return m_view && m_view->history()->canGoBack();
}

bool WebEngineEmbeddedView::canGoForward() const {
    return m_view && m_view->history()->canGoForward();
}

void WebEngineEmbeddedView::goBack() {
    if (canGoBack()) {
        m_view->back();
    }
}

void WebEngineEmbeddedView::goForward() {
    if (canGoForward()) {
        m_view->forward();
    }
}

void WebEngineEmbeddedView::reload() {
    if (m_view) {
        m_view->reload();
    }
}

void WebEngineEmbeddedView::stop() {
    if (m_view && m_loading) {
        m_stopped = true;
        m_view->stop();
    }
}

void WebEngineEmbeddedView::dispose() {
    m_context.reset();
    m_events = {};
    if (m_window) {
        m_window->removeEventFilter(m_filter.get());
    }
    if (m_view) {
        m_view->hide();
        // The page goes with its view; a deferred delete, since the engine may be inside a call of ours.
        m_view->deleteLater();
        m_view.clear();
    }
    m_loading = false;
}

QString WebEngineEmbeddedView::url() const {
    if (!m_view) {
        return QString();
    }
    const QUrl shown = m_view->url();
    return shown.isEmpty() ? m_requested : shown.toString();
}

bool WebEngineEmbeddedView::windowEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        fit();
    }
    return false;
}

void WebEngineEmbeddedView::post(std::function<void(const platform::EmbeddedWebEvents&)> deliver) {
    if (!m_context) {
        return;
    }
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, deliver = std::move(deliver)] {
            if (m_view) {
                deliver(m_events);
            }
        },
        Qt::QueuedConnection);
}

void WebEngineEmbeddedView::fit() {
    if (m_view && m_mapper) {
        m_view->setGeometry(m_mapper(m_viewport));
    }
}

} // namespace qtplatform
