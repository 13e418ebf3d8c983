/*
 * Lays a web view over part of the window and turns the engine's load signals into the app's
 * events. The signal handlers keep the loading and stopped flags, then hand each event to post(),
 * which queues it on the context object. That object is the lifeline of the callbacks: dispose()
 * destroys it first, and the connections and queued events go with it. The window's resizes come
 * in through an event filter and end in fit(), while clickLink() finds a link by script and sends
 * real mouse events to it.
 */
#include "qt/webengine/WebEngineEmbeddedView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace qtplatform {
namespace {

// Lets the view watch the window without being a QObject itself; it lives as long as the view
// object, which takes it off the window in dispose().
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
    // Parented to the view, so the page is deleted with it; the profile is only borrowed and must
    // outlive both.
    auto* page = new QWebEnginePage(&profile, m_view);
    m_view->setPage(page);

    QObject::connect(page, &QWebEnginePage::loadStarted, m_context.get(), [this] {
        m_loading = true;
        // A stop mark left over from an earlier load must not swallow the outcome of this one.
        m_stopped = false;
        const std::string target =
            (m_view ? m_view->page()->requestedUrl() : QUrl()).toString().toStdString();
        // The address is copied now, since by the time the event is delivered the page may be
        // heading elsewhere.
        post([target](const platform::EmbeddedWebEvents& e) {
            if (e.locationChanging) {
                e.locationChanging(target);
            }
        });
    });
    QObject::connect(page, &QWebEnginePage::loadFinished, m_context.get(), [this](bool ok) {
        m_loading = false;
        // The end of a load that stop() cut short: the mark is used up and neither event is sent.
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
    // Kept for url(), which answers with it while the view has no address of its own yet.
    m_requested = QString::fromStdString(url);
    // Loading from the call on: the engine starts the load later, and until then the view holds an empty
    // page that must not pass for the one asked for.
    m_loading = true;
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
        // Marked before the engine is told, so that loadFinished finds the mark even if it comes
        // during the call.
        m_stopped = true;
        m_loading = false;
        m_view->stop();
    }
}

// Can be called again, as the destructor does: each step checks its pointer or is harmless when
// repeated. The context goes first, so no event can be delivered while the rest is taken down.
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

// By the time the resize event arrives the window already has its new size, so the mapper can work
// from it.
bool WebEngineEmbeddedView::windowEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        fit();
    }
    return false;
}

void WebEngineEmbeddedView::clickLink(const QString& text, std::function<void(const QString& error)> done) {
    auto fail = [this, done](const QString& error) {
        // After dispose() there is no context, so the application object carries the call and
        // done() still hears of the failure. Queued, so it does not run inside clickLink().
        QMetaObject::invokeMethod(
            m_context ? m_context.get() : QCoreApplication::instance(), [done, error] { done(error); },
            Qt::QueuedConnection);
    };
    if (!m_view) {
        fail("no page is shown");
        return;
    }
    // The text goes into the script as a JSON string, so whatever it holds stays a string.
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    // Takes the first link whose trimmed text matches exactly and returns its centre. The text
    // Next arrives as ["Next"][0], the array being there because a JSON document holds an array or
    // an object, not a bare string. Scrolling comes before measuring, as the rectangle is relative
    // to the visible part of the page.
    const QString script = QStringLiteral("(function (wanted) {"
                                          "  for (const a of document.querySelectorAll('a[href]')) {"
                                          "    if (a.textContent.trim() !== wanted) continue;"
                                          "    a.scrollIntoView({block: 'center'});"
                                          "    const r = a.getBoundingClientRect();"
                                          "    return [r.left + r.width / 2, r.top + r.height / 2];"
                                          "  }"
                                          "  return null;"
                                          "})(%1[0])")
                               .arg(quoted);
    // The script answers later, perhaps after this object is gone. The guarded pointer turns null
    // with the context, and it has to be tested before any member is touched.
    QPointer<QObject> context = m_context.get();
    m_view->page()->runJavaScript(script, [this, context, text, done](const QVariant& result) {
        if (!context || !m_view) {
            done("the page went away");
            return;
        }
        const QVariantList centre = result.toList();
        // A null from the script becomes an empty list, so its size tells that no link matched.
        if (centre.size() != 2) {
            done("no link reads \"" + text + "\"");
            return;
        }
        // Page coordinates are CSS pixels, which are the view's own at the zoom the view keeps.
        const double zoom = m_view->zoomFactor();
        // A link at left 100 and 40 wide has its centre at 120, which is 180 in the view at zoom
        // 1.5.
        clickAt(QPointF(centre[0].toDouble() * zoom, centre[1].toDouble() * zoom));
        done(QString());
    });
}

// The engine takes pointer input on the view's focus proxy, the widget that draws the page.
void WebEngineEmbeddedView::clickAt(QPointF point) {
    QWidget* target = m_view ? m_view->focusProxy() : nullptr;
    if (!target) {
        return;
    }
    const QPointF local = target->mapFrom(m_view.data(), point);
    const QPointF global = target->mapToGlobal(local);
    // The move comes first so the page knows where the pointer is before the press. The release
    // names the left button but lists none as held, which is the state after it.
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

// Handlers are looked up at delivery, so an event already queued goes to those set last. The view
// is tested again there because the window may have deleted it meanwhile.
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
