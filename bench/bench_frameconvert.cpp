// Run by hand: classdesk_bench --benchmark_filter=Frame. One captured
// 1920 x 1080 screen frame (4 bytes a pixel) as it goes to an encoder:
// libyuv's conversion to I420 and its scaling to 1280 x 720, each beside a
// plain memcpy of the same source bytes, the floor any frame path pays.
#include <libyuv.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int sourceWidth = 1920;
constexpr int sourceHeight = 1080;
constexpr int sourceStride = sourceWidth * 4;
constexpr size_t sourceBytes = size_t(sourceStride) * sourceHeight;

// A frame with some structure, so no path profits from uniform bytes.
std::vector<uint8_t> sourceFrame()
{
    std::vector<uint8_t> pixels(sourceBytes);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t((i * 31) ^ (i >> 11));
    return pixels;
}

void setBytesProcessed(benchmark::State &state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sourceBytes));
}

void BM_FrameMemcpy(benchmark::State &state)
{
    const std::vector<uint8_t> source = sourceFrame();
    std::vector<uint8_t> target(sourceBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), sourceBytes);
        benchmark::ClobberMemory();
    }
    setBytesProcessed(state);
}
BENCHMARK(BM_FrameMemcpy);

void BM_FrameArgbToI420(benchmark::State &state)
{
    const std::vector<uint8_t> source = sourceFrame();
    const int chromaWidth = (sourceWidth + 1) / 2;
    const int chromaHeight = (sourceHeight + 1) / 2;
    std::vector<uint8_t> y(size_t(sourceWidth) * sourceHeight);
    std::vector<uint8_t> u(size_t(chromaWidth) * chromaHeight);
    std::vector<uint8_t> v(size_t(chromaWidth) * chromaHeight);
    for (auto _ : state) {
        libyuv::ARGBToI420(source.data(),
                           sourceStride,
                           y.data(),
                           sourceWidth,
                           u.data(),
                           chromaWidth,
                           v.data(),
                           chromaWidth,
                           sourceWidth,
                           sourceHeight);
        benchmark::ClobberMemory();
    }
    setBytesProcessed(state);
}
BENCHMARK(BM_FrameArgbToI420);

void BM_FrameArgbScaleTo720p(benchmark::State &state)
{
    const std::vector<uint8_t> source = sourceFrame();
    constexpr int targetWidth = 1280;
    constexpr int targetHeight = 720;
    std::vector<uint8_t> target(size_t(targetWidth) * 4 * targetHeight);
    for (auto _ : state) {
        libyuv::ARGBScale(source.data(),
                          sourceStride,
                          sourceWidth,
                          sourceHeight,
                          target.data(),
                          targetWidth * 4,
                          targetWidth,
                          targetHeight,
                          libyuv::kFilterNone);
        benchmark::ClobberMemory();
    }
    setBytesProcessed(state);
}
BENCHMARK(BM_FrameArgbScaleTo720p);

} // namespace
