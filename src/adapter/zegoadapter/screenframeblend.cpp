#include "screenframeblend.h"

#include <cstring>

namespace {

// The rows and columns both images cover; none when a screen row cannot
// hold one pixel.
bool blendArea(int overlayWidth,
               int overlayHeight,
               int screenHeight,
               int screenStride,
               int &rows,
               int &columns)
{
    if (screenStride < 4)
        return false;
    rows = qMin(screenHeight, overlayHeight);
    columns = qMin(overlayWidth, screenStride / 4);
    return rows > 0 && columns > 0;
}

inline void blendPixel(uchar *overlay, const uchar *screen)
{
    const float a = overlay[3] / 255.0f;
    for (int k = 0; k < 4; ++k)
        overlay[k] = uchar(int(overlay[k] * a + screen[k] * (1.0f - a)));
}

} // namespace

void ScreenFrameBlend::blendReference(uchar *overlay,
                                      int overlayWidth,
                                      int overlayHeight,
                                      const uchar *screen,
                                      int screenHeight,
                                      int screenStride)
{
    int rows = 0;
    int columns = 0;
    if (!blendArea(overlayWidth, overlayHeight, screenHeight, screenStride, rows, columns))
        return;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j)
            blendPixel(overlay + (i * overlayWidth + j) * 4, screen + i * screenStride + j * 4);
    }
}

void ScreenFrameBlend::blend(uchar *overlay,
                             int overlayWidth,
                             int overlayHeight,
                             const uchar *screen,
                             int screenHeight,
                             int screenStride)
{
    int rows = 0;
    int columns = 0;
    if (!blendArea(overlayWidth, overlayHeight, screenHeight, screenStride, rows, columns))
        return;
    // a = 0 gives the screen byte and a = 1 the overlay byte exactly, so runs
    // of such pixels are moved whole.
    for (int i = 0; i < rows; ++i) {
        uchar *out = overlay + size_t(i) * overlayWidth * 4;
        const uchar *under = screen + size_t(i) * screenStride;
        int j = 0;
        while (j < columns) {
            const uchar alpha = out[j * 4 + 3];
            int end = j + 1;
            while (end < columns && out[end * 4 + 3] == alpha)
                ++end;
            if (alpha == 0) {
                std::memcpy(out + j * 4, under + j * 4, size_t(end - j) * 4);
            } else if (alpha != 255) {
                for (int p = j; p < end; ++p)
                    blendPixel(out + p * 4, under + p * 4);
            }
            j = end;
        }
    }
}
