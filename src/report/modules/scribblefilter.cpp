#include "scribblefilter.h"

#include "report/modules/reportcommonlog.h"
#include "report/reporttap.h"
#include "report/reportvocabulary.h"

namespace {

constexpr int kMaxReportsPerText = 4;

} // namespace

void ScribbleFilter::reportError(const QString &text)
{
    ReportTap::notify(QStringLiteral("ScribbleFilter::reportError"), {text});
    if (text.isEmpty())
        return;
    const int earlier = m_counts.value(text, 0);
    m_counts.insert(text, earlier + 1);
    if (earlier >= kMaxReportsPerText)
        return;
    ReportCommonLog::error(
            ReportModule::scribble, ReportErrorCode::scribbleRateFiltered, text, QString());
}
