#include "view/avplayer/avplayercontrols.h"

#include <QAbstractSlider>

namespace AVPlayerControls {

int sliderValueAt(const QAbstractSlider *slider, int x)
{
    const int width = qMax(slider->width(), 1);
    const double span = double(slider->maximum()) - slider->minimum();
    const int value = int(slider->minimum() + span * (double(x) / width));
    return qMax(value, 0);
}

} // namespace AVPlayerControls
