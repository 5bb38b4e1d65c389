#include "view/watermask/watermarkframe.h"

#include "utils/utility.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcWatermark, "classdesk.view.watermark")
}

WatermarkFrame::WatermarkFrame(QWidget *parent)
    : QFrame(parent)
{
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);"));
}

WatermarkFrame::~WatermarkFrame()
{
    qCInfo(lcWatermark) << "~WatermarkFrame";
}

void WatermarkFrame::setWatermark(const QString &text, int seconds)
{
    qCInfo(lcWatermark).noquote().nospace() << "setWatermark"
                                            << ",text=" << text << ",time" << seconds;
    // Without a page there is nothing to show, whatever the text.
    if (text.isEmpty() || m_pageAddress.isEmpty())
        hide();
}

QString
WatermarkFrame::watermarkAddress(const QString &pageAddress, const QString &text, int seconds)
{
    return QStringLiteral("%1?watermark=%2&randomTime=%3")
            .arg(pageAddress, encodeUrl(text), QString::number(seconds));
}
