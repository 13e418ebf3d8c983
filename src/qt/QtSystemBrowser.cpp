/*
 * Filters a page address by its scheme, records it, then hands it to the desktop unless only
 * recording.
 */
#include "qt/QtSystemBrowser.h"

#include <QDesktopServices>
#include <QUrl>

namespace qtplatform {

void QtSystemBrowser::open(const std::string& url, bool /*newWindow: the system browser decides*/) {
    const QUrl page(QString::fromStdString(url));
    const QString scheme = page.scheme().toLower();
    if (!page.isValid() || (scheme != "http" && scheme != "https")) {
        m_log.write("browser", "not opened: not an http or https page");
        return;
    }
    // Recorded before the hand-over, so opened() also lists pages the desktop then failed to open.
    m_opened.push_back(url);
    if (m_recordOnly) {
        return;
    }
    if (!QDesktopServices::openUrl(page)) {
        m_log.write("browser", "the system browser did not open the page");
    }
}

} // namespace qtplatform
