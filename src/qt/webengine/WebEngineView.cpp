/*
 * Shows a web page over the app window with a close bar on top, and reports page loads, console
 * messages, back keys and touches to the app. open() builds a fresh view, page, bar and context,
 * and close() takes them down again, so one object can be opened many times. Signals and input end
 * in post(), which queues the event on the context and drops it once the view is closed. An event
 * filter on the window, the view and the view's children catches back keys and zoom input before
 * the page sees them.
 */
#include "qt/webengine/WebEngineView.h"

#include "qt/webengine/WebEngineSession.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTouchEvent>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWheelEvent>

namespace qtplatform {
namespace {

// The engine hands out console messages through a virtual method rather than a signal, hence the
// subclass. Only the text is passed on; level, line and source are dropped.
class ConsolePage : public QWebEnginePage {
public:
    ConsolePage(QWebEngineProfile* profile, QObject* parent, std::function<void(const QString&)> onMessage)
        : QWebEnginePage(profile, parent), m_onMessage(std::move(onMessage)) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        m_onMessage(message);
    }

private:
    std::function<void(const QString&)> m_onMessage;
};

// Passes the events of the watched objects to WebEngineView::filter(), whose true answer keeps an
// event from its receiver.
class InputFilter : public QObject {
public:
    explicit InputFilter(WebEngineView& view) : m_view(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return m_view.filter(watched, event); }

private:
    WebEngineView& m_view;
};

// The keys a desktop offers for a phone's back key: Escape, the back key itself, and Alt+Left.
bool isBackKey(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Escape || key.key() == Qt::Key_Back) {
        return true;
    }
    // A plain Left stays with the page, where it moves the cursor or scrolls.
    return key.key() == Qt::Key_Left && (key.modifiers() & Qt::AltModifier);
}

// In the window's own units, not device pixels. The bar lies over the top of the view and does not
// make it smaller.
constexpr int kBarHeight = 36;

bool isZoomKey(const QKeyEvent& key) {
    if (!(key.modifiers() & Qt::ControlModifier)) {
        return false;
    }
    switch (key.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    // On many layouts plus shares its key with the equals sign, so Ctrl with that key arrives as
    // Key_Equal when Shift is not held.
    case Qt::Key_Equal:
    case Qt::Key_0:
        return true;
    default:
        return false;
    }
}

} // namespace

WebEngineView::WebEngineView(WebEngineSession& session, QWidget& window)
    : m_session(session), m_window(&window), m_context(std::make_unique<QObject>()),
      m_filter(std::make_unique<InputFilter>(*this)) {}

WebEngineView::~WebEngineView() {
    close();
}

std::string WebEngineView::sdkVersion() const {
    return m_session.version();
}

// The settings belong to the session, so its other views are affected too. The background colour
// is read when a view opens, the location setting at each permission request.
void WebEngineView::apply(const platform::RichWebSettings& settings) {
    m_session.apply(settings);
}

// Position and size are in device pixels. Without a window nothing happens; a view already open is
// closed first.
void WebEngineView::open(const std::string& url, int x, int y, int widthPx, int heightPx) {
    if (!m_window) {
        return;
    }
    close();
    // close() has just destroyed the old context, and events still queued for the previous page
    // went with it.
    m_context = std::make_unique<QObject>();
    m_open = true;
    // Owned by the window from here on: it goes with the window, or at close().
    m_view = new QWebEngineView(m_window);
    // The page may outlive this object by a deferred delete; its messages then go nowhere.
    std::weak_ptr<bool> alive = m_alive = std::make_shared<bool>(true);
    auto* page = new ConsolePage(&m_session.profile(), m_view, [this, alive](const QString& message) {
        // Tested before this object is touched: the token expires at close(), which the destructor
        // calls too.
        if (alive.expired()) {
            return;
        }
        post([text = message.toStdString()](const platform::RichWebEvents& e) {
            if (e.messageReceived) {
                e.messageReceived(text);
            }
        });
    });
    page->setBackgroundColor(QColor::fromRgba(m_session.settings().backgroundArgb));
    m_view->setPage(page);
    m_view->setZoomFactor(1.0);

    QObject::connect(page, &QWebEnginePage::loadStarted, m_context.get(), [this] {
        post([](const platform::RichWebEvents& e) {
            if (e.pageStarted) {
                e.pageStarted();
            }
        });
    });
    QObject::connect(page, &QWebEnginePage::loadProgress, m_context.get(), [this](int percent) {
        post([percent](const platform::RichWebEvents& e) {
            if (e.pageProgress) {
                e.pageProgress(percent);
            }
        });
    });
    QObject::connect(page, &QWebEnginePage::loadFinished, m_context.get(), [this](bool ok) {
        // A page the engine remembered a zoom for comes back at its own size.
        if (m_view) {
            m_view->setZoomFactor(1.0);
        }
        // A failed load reaches the app through no event.
        if (!ok) {
            return;
        }
        post([](const platform::RichWebEvents& e) {
            if (e.pageFinished) {
                e.pageFinished();
            }
        });
    });
    // The error is only reported; not accepting it keeps the engine's own handling (the load is refused).
    QObject::connect(page, &QWebEnginePage::certificateError, m_context.get(),
                     [this](const QWebEngineCertificateError& error) {
                         post([detail = error.description().toStdString()](const platform::RichWebEvents& e) {
                             if (e.sslError) {
                                 e.sslError(detail);
                             }
                         });
                     });
    QObject::connect(page, &QWebEnginePage::featurePermissionRequested, m_context.get(),
                     [this, page](const QUrl& origin, QWebEnginePage::Feature feature) {
                         // Read at the time of the request, so a setting changed while the page is
                         // open counts from the next request on. Each request gets an answer, a
                         // grant or a denial.
                         const bool grant =
                             feature == QWebEnginePage::Geolocation && m_session.settings().locationAccess;
                         page->setFeaturePermission(origin, feature,
                                                    grant ? QWebEnginePage::PermissionGrantedByUser
                                                          : QWebEnginePage::PermissionDeniedByUser);
                     });

    const qreal ratio = m_window->devicePixelRatioF();
    // Widgets are placed in logical units: at a ratio of 2, an x of 100 and a width of 800 become
    // 50 and 400.
    m_asked = QRect(qRound(x / ratio), qRound(y / ratio), qRound(widthPx / ratio), qRound(heightPx / ratio));
    // Decides how the view follows later resizes. In a 400 by 300 window at ratio 2, a request for
    // 800 by 600 at 0,0 covers it all, so the view will keep filling the window; a smaller one
    // keeps the rectangle asked for.
    m_coversWindow = m_asked.contains(m_window->rect());
    watch(m_window);
    watch(m_view);
    // Children the view has already made; later ones are picked up in filter() as they are added.
    for (QObject* child : m_view->children()) {
        watch(child);
    }
    // Made before fitWindow(), which gives the bar its place, and raised after the view so that it
    // stays on top.
    makeBar();
    fitWindow();
    m_view->show();
    m_view->raise();
    m_bar->show();
    m_bar->raise();
    m_view->setFocus(Qt::OtherFocusReason);
    // Lets url() name the page asked for while the view still has no address.
    m_requested = QString::fromStdString(url);
    m_view->load(QUrl(m_requested));
}

bool WebEngineView::canGoBack() const {
    return m_open && m_view && m_view->history()->canGoBack();
}

void WebEngineView::goBack() {
    if (canGoBack()) {
        m_view->back();
    }
}

// Harmless when nothing is open, which is how open() and the destructor can call it freely. The
// open flag, the token and the context go first, so nothing reaches the app while the widgets are
// removed. These are hidden at once but deleted later, since the call may come from inside one of
// their events.
void WebEngineView::close() {
    m_open = false;
    m_alive.reset();
    m_context.reset();
    if (m_window) {
        m_window->removeEventFilter(m_filter.get());
    }
    if (m_bar) {
        m_bar->hide();
        m_bar->deleteLater();
        m_bar.clear();
    }
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
        m_view.clear();
    }
}

void WebEngineView::makeBar() {
    // A slim bar over the top of the page with a close a desktop fan can see: the page itself may offer no
    // way out, and a mouse has no back key.
    m_bar = new QWidget(m_window);
    m_bar->setObjectName("richWebBar");
    // A child widget does not paint its palette's window colour unless told to.
    m_bar->setAutoFillBackground(true);
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window, QColor(0x15, 0x15, 0x1c, 235));
    palette.setColor(QPalette::WindowText, QColor(0xc8, 0xc8, 0xd0));
    m_bar->setPalette(palette);
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(12, 4, 6, 4);
    auto* title = new QLabel(m_bar);
    title->setObjectName("richWebTitle");
    // The label is the receiver, so the connection ends with either widget.
    QObject::connect(m_view, &QWebEngineView::titleChanged, title, &QLabel::setText);
    auto* close = new QPushButton(QStringLiteral("Close \u2715"), m_bar);
    close->setObjectName("richWebClose");
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton{color:#ffffff;background:#3a3a48;border:none;"
                                        "border-radius:6px;padding:4px 12px;font-weight:bold}"
                                        "QPushButton:hover{background:#4a4a5a}"
                                        "QPushButton:focus{outline:none;border:2px solid #ffd27a}"));
    // The stretch gives the title the spare width and keeps the button at the right edge.
    row->addWidget(title, 1);
    row->addWidget(close);
    // Queued: the bar and the context of this connection go with the view.
    QObject::connect(
        close, &QPushButton::clicked, m_context.get(), [this] { this->close(); }, Qt::QueuedConnection);
}

QString WebEngineView::url() const {
    if (!m_open || !m_view) {
        return QString();
    }
    // Until the first page is committed the view names no page: it is on its way to the one asked for.
    const QUrl shown = m_view->url();
    return shown.isEmpty() ? m_requested : shown.toString();
}

// Only tells the app: the view neither goes back nor closes by itself, and the handler can call
// goBack() or close().
void WebEngineView::pressBackKey() {
    if (!m_open) {
        return;
    }
    post([](const platform::RichWebEvents& e) {
        if (e.backKey) {
            e.backKey();
        }
    });
}

// The open flag is tested when the event is queued and again when it is delivered, as a handler
// that runs in between may close the view.
void WebEngineView::post(std::function<void(const platform::RichWebEvents&)> deliver) {
    if (!m_open || !m_context) {
        return;
    }
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, deliver = std::move(deliver)] {
            if (m_open) {
                deliver(m_events);
            }
        },
        Qt::QueuedConnection);
}

void WebEngineView::watch(QObject* object) {
    if (object) {
        // Taken off first, so the filter sits on an object once however often it is watched.
        object->removeEventFilter(m_filter.get());
        object->installEventFilter(m_filter.get());
    }
}

void WebEngineView::fitWindow() {
    if (!m_view || !m_window) {
        return;
    }
    // For a view that fills a window of 1280 by 720 the bar gets 1280 by 36 at the top; a smaller
    // view carries the bar along its own top edge.
    const QRect area = m_coversWindow ? m_window->rect() : m_asked;
    m_view->setGeometry(area);
    if (m_bar) {
        m_bar->setGeometry(area.x(), area.y(), area.width(), kBarHeight);
    }
}

// True swallows the event, false lets it go on to its receiver. The window's events are dealt with
// first and apart, because there only resizes and back keys matter; the rest is for the view and
// its children.
bool WebEngineView::filter(QObject* watched, QEvent* event) {
    if (!m_open) {
        return false;
    }
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            fitWindow();
        }
        // The view covers the app: a back key the window receives (its focus elsewhere) is the view's.
        if (event->type() == QEvent::KeyPress && isBackKey(*static_cast<QKeyEvent*>(event))) {
            pressBackKey();
            return true;
        }
        return false;
    }
    // The engine draws and takes input in a child widget it makes when it needs one.
    if (event->type() == QEvent::ChildAdded) {
        // The child may still be under construction, so it is only given the filter and not used
        // as a widget. Being watched, it reports its own children the same way.
        watch(static_cast<QChildEvent*>(event)->child());
        return false;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isBackKey(*key)) {
            // Qt asks with ShortcutOverride before it sends the key press. Both are taken, so that
            // no shortcut gets the key, but only the press is reported, which makes one back key
            // per press.
            if (event->type() == QEvent::KeyPress) {
                pressBackKey();
            }
            event->accept();
            return true;
        }
        return isZoomKey(*key);
    }
    case QEvent::Wheel:
        // Ctrl with the wheel would zoom the page; the plain wheel goes through and scrolls.
        return (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier) != 0;
    case QEvent::NativeGesture:
        return true;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate: {
        auto* touch = static_cast<QTouchEvent*>(event);
        // With a second finger down the touch could become a pinch, so it is kept from the page.
        if (touch->pointCount() > 1) {
            return true;
        }
        // Reported once, when a single finger goes down, and not for its moves.
        if (event->type() == QEvent::TouchBegin && touch->pointCount() == 1) {
            const QPointF at = touch->point(0).position() * m_view->devicePixelRatioF();
            post([at](const platform::RichWebEvents& e) {
                if (e.touch) {
                    e.touch(at.x(), at.y());
                }
            });
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A press the engine's own widget did not take comes again to the view: count it once.
        if (!widget || !m_view || (widget == m_view && m_view->focusProxy())) {
            return false;
        }
        // The press is in the coordinates of the widget that got it, so it is moved to the view's
        // and then scaled to device pixels, the unit open() takes: 100,50 in the view at ratio 2
        // is reported as 200,100.
        const QPointF inView =
            widget->mapTo(m_view.data(), static_cast<QMouseEvent*>(event)->position().toPoint());
        const QPointF at = inView * m_view->devicePixelRatioF();
        post([at](const platform::RichWebEvents& e) {
            if (e.touch) {
                e.touch(at.x(), at.y());
            }
        });
        // Only observed: the page still gets the click.
        return false;
    }
    default:
        return false;
    }
}

} // namespace qtplatform
