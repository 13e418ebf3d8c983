#include "qt/QtPictureLoader.h"

#include "platform/PictureFormat.h"
#include "qt/QtPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <string_view>

namespace qtplatform {

void QtPictureLoader::load(const std::string& url,
                           std::function<void(std::shared_ptr<const platform::Picture>)> onLoaded) {
    platform::HttpRequest request;
    request.method = platform::HttpRequest::Method::Get;
    request.url = url;
    request.kind = platform::HttpRequest::Kind::Picture;
    platform::DebugLog& log = m_log;
    m_http.send(request, [&log, url, onLoaded = std::move(onLoaded)](const platform::HttpResult& result) {
        if (!onLoaded) {
            return;
        }
        if (!result.ok) {
            onLoaded(nullptr);
            return;
        }
        auto picture = decode(result.body);
        if (!picture && !result.body.empty()) {
            log.write("net", url + " is no picture of at most " + std::to_string(kMaxPixels) + " pixels");
        }
        onLoaded(std::move(picture));
    });
}

std::shared_ptr<const platform::Picture> QtPictureLoader::decode(const std::string& bytes) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The format comes from the bytes, not from the URL: hosts serve pictures under any name. Named, only
    // that format's plugin loads; Qt guessing on its own loads every image plugin there is (the SVG one
    // brings Qt SVG), which only a format the bytes do not tell is left to.
    QImageReader reader(&buffer);
    const std::string_view format = platform::PictureFormat::of(bytes);
    if (format.empty()) {
        reader.setDecideFormatFromContent(true);
    } else {
        reader.setFormat(QByteArray(format.data(), static_cast<qsizetype>(format.size())));
        reader.setAutoDetectImageFormat(false);
    }
    // The header gives the size; a picture too large is refused before its pixels take any memory.
    const QSize size = reader.size();
    if (size.isValid() && !fits(size.width(), size.height())) {
        return nullptr;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return nullptr;
    }
    // Converted once here so that every paint draws without a conversion.
    return std::make_shared<QtPicture>(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace qtplatform
