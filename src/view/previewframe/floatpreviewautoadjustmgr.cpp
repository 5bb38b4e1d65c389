#include "view/previewframe/floatpreviewautoadjustmgr.h"

FloatPreviewAutoAdjustMgr *FloatPreviewAutoAdjustMgr::instance()
{
    static FloatPreviewAutoAdjustMgr manager;
    return &manager;
}

void FloatPreviewAutoAdjustMgr::resetFloatSeatsInfo(const QString &seats, bool relayout)
{
    // The floating frames that would be re-arranged are not built yet.
    Q_UNUSED(relayout)
    m_floatSeats = seats.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}
