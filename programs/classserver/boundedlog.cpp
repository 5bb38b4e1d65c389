#include "boundedlog.h"

BoundedLog::BoundedLog(const QLoggingCategory &category, const char *what)
    : m_category(category)
    , m_what(what)
{}

void BoundedLog::note(const QString &detail)
{
    ++m_count;
    if (m_clock.isValid() && m_clock.elapsed() < kEveryMs)
        return;
    qCWarning(m_category).noquote()
            << m_count << m_what << "since the last report; the latest:" << detail;
    m_count = 0;
    m_clock.start();
}
