// Laying a drawing layer over a 1920x1080 screen frame, beside a plain copy
// of the same bytes: the cost the screen share pays per frame on the capture
// thread.
#include "adapter/zegoadapter/screenframeblend.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr size_t frameBytes = size_t(frameWidth) * frameHeight * 4;

// A layer as a teacher draws on it: mostly clear, some opaque strokes with
// soft (half transparent) edges.
std::vector<uchar> drawingLayer()
{
    std::vector<uchar> layer(frameBytes, 0);
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            uchar *p = layer.data() + (size_t(y) * frameWidth + x) * 4;
            const int band = (x + y) % 64;
            if (band < 4) {
                p[0] = 40, p[1] = 40, p[2] = 220, p[3] = 255;
            } else if (band < 6) {
                p[0] = 40, p[1] = 40, p[2] = 220, p[3] = 110;
            }
        }
    }
    return layer;
}

std::vector<uchar> screenFrame()
{
    std::vector<uchar> screen(frameBytes);
    for (size_t i = 0; i < screen.size(); ++i)
        screen[i] = uchar(i * 7 / 5);
    return screen;
}

template<void (*Blend)(uchar *, int, int, const uchar *, int, int)>
void BM_ScreenBlend(benchmark::State &state)
{
    const std::vector<uchar> layer = drawingLayer();
    const std::vector<uchar> screen = screenFrame();
    std::vector<uchar> out(frameBytes);
    for (auto _ : state) {
        std::memcpy(out.data(), layer.data(), frameBytes);
        Blend(out.data(), frameWidth, frameHeight, screen.data(), frameHeight, frameWidth * 4);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frameBytes));
}

void BM_ScreenBlendMemcpy(benchmark::State &state)
{
    const std::vector<uchar> layer = drawingLayer();
    std::vector<uchar> out(frameBytes);
    for (auto _ : state) {
        std::memcpy(out.data(), layer.data(), frameBytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frameBytes));
}

} // namespace

// Both blends include the copy of the snapshot into the composition buffer
// that precedes them in the adapter.
BENCHMARK_TEMPLATE(BM_ScreenBlend, &ScreenFrameBlend::blendReference)
        ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ScreenBlend, &ScreenFrameBlend::blend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenBlendMemcpy)->Unit(benchmark::kMillisecond);
