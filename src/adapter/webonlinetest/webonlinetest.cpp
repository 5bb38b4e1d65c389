#include "adapter/webonlinetest/webonlinetest.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWebOnlineTest, "classdesk.adapter.webonlinetest")

void WebOnlineTest::onReceivedRedPacketCmd(const QString &command, const QString &version)
{
    qCInfo(lcWebOnlineTest).noquote().nospace()
            << "WebOnlineTest::onReceivedRedPacketCmd: msg=" << command << ",version=" << version;
    Q_EMIT signal_onRecievedRedPacketCmdPro(command, version);
}
