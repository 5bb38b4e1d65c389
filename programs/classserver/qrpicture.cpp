#include "qrpicture.h"

#include <qrencode.h>

#include <memory>

namespace {

// Modules of white around the code.
constexpr int kQuietZone = 4;
constexpr int kModulePixels = 6;

} // namespace

namespace QrPicture {

QByteArray svg(const QByteArray &text)
{
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
            QRcode_encodeData(text.size(),
                              reinterpret_cast<const unsigned char *>(text.constData()),
                              0,
                              QR_ECLEVEL_M),
            &QRcode_free);
    if (!code)
        return QByteArray();
    const int side = code->width + 2 * kQuietZone;
    const QByteArray sideText = QByteArray::number(side);
    // A size of its own, so that a page shows it at any scale.
    const QByteArray pixels = QByteArray::number(side * kModulePixels);
    QByteArray picture = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + pixels
                         + "\" height=\"" + pixels + "\" viewBox=\"0 0 " + sideText + ' ' + sideText
                         + "\" shape-rendering=\"crispEdges\"><rect width=\"100%\" "
                           "height=\"100%\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of a module tells it is dark.
            if (code->data[y * code->width + x] & 1)
                picture += 'M' + QByteArray::number(x + kQuietZone) + ' '
                           + QByteArray::number(y + kQuietZone) + "h1v1h-1z";
        }
    }
    picture += "\"/></svg>";
    return picture;
}

} // namespace QrPicture
