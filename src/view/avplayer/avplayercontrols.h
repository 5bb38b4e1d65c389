#pragma once

class QAbstractSlider;

/*
 * What the audio and the video document views share beyond their base:
 * reading the slider under the pointer.
 */
namespace AVPlayerControls {

// The value under x (pixels in the slider): minimum + (maximum - minimum) *
// x / width, truncated, never negative.
int sliderValueAt(const QAbstractSlider *slider, int x);

} // namespace AVPlayerControls
