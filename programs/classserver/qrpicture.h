#pragma once

#include <QByteArray>

/*
 * A QR code as an SVG picture: one square per dark module inside the quiet
 * zone the standard asks for, so that a phone's camera reads it off the
 * screen. Thread-safe.
 */
namespace QrPicture {

// The picture of text; empty when text does not fit in a code.
QByteArray svg(const QByteArray &text);

} // namespace QrPicture
