#include "generatedmedia.h"

#include <QColor>

namespace GeneratedMedia {

QRgb pictureColour()
{
    const QColor colour(qEnvironmentVariable("CLASSDESK_GENERATED_PICTURE"));
    return colour.isValid() ? colour.rgb() : 0;
}

int toneHz()
{
    bool isNumber = false;
    const int hz = qEnvironmentVariable("CLASSDESK_GENERATED_TONE").toInt(&isNumber);
    return isNumber && hz >= 20 && hz <= 20000 ? hz : 440;
}

bool stampsPictures()
{
    return qEnvironmentVariable("CLASSDESK_STAMP_PICTURES") == QLatin1String("1");
}

} // namespace GeneratedMedia
