// Gather mode's messages from other members: whatever text comes in, a
// command is attached exactly for the four names, and what was read writes
// out and reads back to the same fields.
#include "fuzzsupport.h"

#include "modules/gathermode/gathermessage.h"

#include <QStringList>

namespace {

// The fields of the command, as one text; empty without a command.
QString fieldsOf(const GatherMessage &message)
{
    const ImMessageCmdBase *command = message.command();
    if (!command)
        return {};
    QString fields = command->cmd + QChar(1) + QString::number(command->needAck);
    if (const auto *open = dynamic_cast<const GatherOpenMp3Cmd *>(command))
        fields += QChar(1) + open->url + QChar(1) + QString::number(open->isPause);
    if (const auto *control = dynamic_cast<const GatherMp3ContrlCmd *>(command))
        fields += QChar(1) + QString::number(control->play);
    return fields;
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

    GatherMessage received;
    received.fromJsonStr(text);
    const ImMessageCmdBase *command = received.command();
    if (command) {
        static const QStringList names{"start", "end", "openmp3", "mp3control"};
        if (!names.contains(command->cmd))
            FuzzSupport::fail("a command of another name was attached", command->cmd);
    }

    const QString written = received.toJsonStr();
    GatherMessage again;
    again.fromJsonStr(written);
    if (fieldsOf(again) != fieldsOf(received) || again.toJsonStr() != written)
        FuzzSupport::fail("a written message reads back otherwise", written);
    return 0;
}
