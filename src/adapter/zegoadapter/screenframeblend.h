#pragma once

#include <QtGlobal>

/*
 * Lays a window snapshot over a captured screen frame by the snapshot's own
 * alpha, in place in the snapshot: each byte becomes
 *   int(overlay * a + screen * (1 - a)),  a = overlay alpha / 255 (float).
 * The overlay is overlayWidth x overlayHeight pixels of 4 bytes, rows packed;
 * the screen frame has screenHeight rows screenStride bytes apart. Only the
 * part both cover is blended; the rest keeps the overlay's values.
 */
namespace ScreenFrameBlend {

// The formula pixel by pixel, as written: the yardstick for faster forms.
void blendReference(uchar *overlay,
                    int overlayWidth,
                    int overlayHeight,
                    const uchar *screen,
                    int screenHeight,
                    int screenStride);

// The same result, byte for byte: clear and opaque pixels, by far the most
// common in a drawing layer, are copied instead of computed.
void blend(uchar *overlay,
           int overlayWidth,
           int overlayHeight,
           const uchar *screen,
           int screenHeight,
           int screenStride);

} // namespace ScreenFrameBlend
