// The courseware-right messages from other members: whatever text comes in, a
// command is attached exactly for the two names, and what was read writes out
// and reads back to the same fields.
#include "fuzzsupport.h"

#include "modules/authorize/authorizemessage.h"

#include <QStringList>

namespace {

// The fields of the command, as one text; empty without a command.
QString fieldsOf(const AuthorizeMessage &message)
{
    const auto *command = dynamic_cast<const AuthorizeCourswareChangeCmd *>(message.command());
    if (!command)
        return {};
    QStringList fields{command->cmd, QString::number(command->needAck)};
    fields += command->studentIdList;
    return fields.join(QChar(1));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    if (FuzzSupport::hasDuplicateJsonKeys(text))
        return kRejectInput;

    AuthorizeMessage received;
    received.fromJsonStr(text);
    const ImMessageCmdBase *command = received.command();
    if (command && command->cmd != QLatin1String("change")
        && command->cmd != QLatin1String("changeack"))
        FuzzSupport::fail("a command of another name was attached", command->cmd);

    const QString written = received.toJsonStr();
    AuthorizeMessage again;
    again.fromJsonStr(written);
    if (fieldsOf(again) != fieldsOf(received) || again.toJsonStr() != written)
        FuzzSupport::fail("a written message reads back otherwise", written);
    return 0;
}
