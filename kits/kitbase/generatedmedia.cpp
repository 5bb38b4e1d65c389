#include "generatedmedia.h"

#include <QColor>
#include <QFont>
#include <QPainter>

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

const char *const noScreenLabel = "Generated picture (no screen capture)";

QImage noScreenPicture(const QSize &size, int frame)
{
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    picture.fill(QColor::fromHsv(frame * 7 % 360, 120, 220));
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(qMax(8, size.height() / 16));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(
            picture.rect(), Qt::AlignCenter | Qt::TextWordWrap, QString::fromLatin1(noScreenLabel));
    return picture;
}

} // namespace GeneratedMedia
