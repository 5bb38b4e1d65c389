// The online member list's replies and member notices, from the in-class
// channel or the chat page: a reply hands out no more members than it names,
// each read from an object's text, and a notice names one member at most.
#include "fuzzsupport.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

namespace {

// The elements of "data" that are texts of JSON objects, in the reply as the
// list reads it (invalid UTF-8 replaced).
int memberTexts(const QString &text)
{
    int count = 0;
    const QJsonArray data = QJsonDocument::fromJson(text.toUtf8()).object().value("data").toArray();
    for (const QJsonValue &element : data) {
        if (element.isString() && QJsonDocument::fromJson(element.toString().toUtf8()).isObject())
            ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    if (FuzzSupport::hasDuplicateJsonKeys(bytes))
        return kRejectInput;
    const QString text = QString::fromUtf8(bytes);

    OnlineListCommunicator list;
    list.setLogIn(true);
    int handedOut = 0;
    int lists = 0;
    QObject::connect(&list,
                     &OnlineListCommunicator::signal_recvOnlineMembersList,
                     [&](const QVector<OnlineMemberItem> &members, const QString &) {
                         handedOut += members.size();
                         ++lists;
                     });
    int notices = 0;
    QObject::connect(&list, &OnlineListCommunicator::signal_StudentEnterRoom, [&] { ++notices; });
    QObject::connect(&list, &OnlineListCommunicator::signal_StudentOffline, [&] { ++notices; });

    list.slot_onRecvOnlineMemberData(text);
    list.slot_onRecvMemberStateChange(text);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    if (lists > 1)
        FuzzSupport::fail("one reply handed out twice", QString::number(lists));
    if (handedOut > memberTexts(text))
        FuzzSupport::fail("more members handed out than the reply names",
                          QString::number(handedOut));
    if (notices > 1)
        FuzzSupport::fail("one notice told twice", QString::number(notices));
    return 0;
}
