#include "abnormallogreports.h"

AbnormalLogReports *AbnormalLogReports::instance()
{
    static AbnormalLogReports reports;
    return &reports;
}
