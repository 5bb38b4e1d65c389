#include "view/exercises/exercisesimsession.h"

#include "utils/democontroller/democontroller.h"
#include "utils/json.h"
#include "view/common/uisettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcExercisesSession, "classdesk.view.exercises.session")

const QString kExercisesImSessionStart = QStringLiteral("start");
const QString kTeaching = QStringLiteral("teaching");
const QString kAnswerEnd = QStringLiteral("answerend");
const QString kCorrect = QStringLiteral("correct");
const QString kExercisesImSessionClose = QStringLiteral("close");
const QLatin1String kStrcmd("strcmd");
const QLatin1String kImageHave("bimagehave");

QJsonObject exercisesImSessionObjectOf(const QString &text)
{
    return ns_json::objectOfText(text);
}

ImMessageCmdBase *exercisesImSessionCommandNamed(const QString &cmd)
{
    if (cmd == kExercisesImSessionStart)
        return new ExercisesStartCmd;
    if (cmd == kTeaching)
        return new ExercisesTeachingCmd;
    if (cmd == kAnswerEnd)
        return new ExercisesAnswerEndCmd;
    if (cmd == kExercisesImSessionClose)
        return new ExercisesCloseCmd;
    if (cmd == kCorrect)
        return new ExerciseCorrectAnswer;
    return nullptr;
}

} // namespace

ExercisesMessage::ExercisesMessage()
{
    api = QStringLiteral("exercises");
    version = QStringLiteral("1.0");
}

void ExercisesMessage::fromJsonStr(const QString &text)
{
    parseWithCommand(text, exercisesImSessionCommandNamed);
}

ExercisesDocumentCmd::ExercisesDocumentCmd(const QString &name)
{
    cmd = name;
}

void ExercisesDocumentCmd::addToJsonObj(QJsonObject *object) const
{
    ImMessageCmdBase::addToJsonObj(object);
    if (object)
        object->insert(kStrcmd, strcmd);
}

void ExercisesDocumentCmd::fromJsonObject(const QJsonObject &command)
{
    ImMessageCmdBase::fromJsonObject(command);
    if (command.contains(kStrcmd))
        strcmd = command.value(kStrcmd).toString();
}

ExercisesStartCmd::ExercisesStartCmd()
    : ExercisesDocumentCmd(kExercisesImSessionStart)
{}

void ExercisesStartCmd::addToJsonObj(QJsonObject *object) const
{
    ExercisesDocumentCmd::addToJsonObj(object);
    if (!object)
        return;
    object->insert(kImageHave, bimagehave);
    // Both names whatever this client's language, for clients in the other.
    const UISettings *texts = UISettings::soleInstance();
    object->insert(QLatin1String("ENName"),
                   texts->getString(QStringLiteral("exercises"), QStringLiteral("en")));
    object->insert(QLatin1String("CHName"),
                   texts->getString(QStringLiteral("exercises"), QStringLiteral("ch")));
}

void ExercisesStartCmd::fromJsonObject(const QJsonObject &command)
{
    ExercisesDocumentCmd::fromJsonObject(command);
    if (command.contains(kImageHave))
        bimagehave = command.value(kImageHave).toBool();
}

ExercisesTeachingCmd::ExercisesTeachingCmd()
    : ExercisesDocumentCmd(kTeaching)
{}

ExercisesAnswerEndCmd::ExercisesAnswerEndCmd()
    : ExercisesDocumentCmd(kAnswerEnd)
{}

ExerciseCorrectAnswer::ExerciseCorrectAnswer()
    : ExercisesDocumentCmd(kCorrect)
{}

ExercisesCloseCmd::ExercisesCloseCmd()
{
    cmd = kExercisesImSessionClose;
}

QString ExercisesImSession::getApiName() const
{
    return ExercisesMessage().getApiName();
}

void ExercisesImSession::exercisesStart(const QString &strcmd,
                                        bool bimagehave,
                                        const QString &receiver)
{
    auto *command = new ExercisesStartCmd;
    command->bimagehave = bimagehave;
    sendDocument(command, strcmd, receiver);
}

void ExercisesImSession::exercisesTeaching(const QString &strcmd, const QString &receiver)
{
    sendDocument(new ExercisesTeachingCmd, strcmd, receiver);
}

void ExercisesImSession::exercisesAnswerEnd(const QString &strcmd, const QString &receiver)
{
    sendDocument(new ExercisesAnswerEndCmd, strcmd, receiver);
}

void ExercisesImSession::exerciseCorrectAnswer(const QString &strcmd, const QString &receiver)
{
    sendDocument(new ExerciseCorrectAnswer, strcmd, receiver);
}

void ExercisesImSession::exercisesClose()
{
    send(new ExercisesCloseCmd, QString());
}

void ExercisesImSession::sendDocument(ExercisesDocumentCmd *command,
                                      const QString &strcmd,
                                      const QString &receiver)
{
    command->strcmd = strcmd;
    send(command, receiver);
}

void ExercisesImSession::send(ImMessageCmdBase *command, const QString &receiver)
{
    ExercisesMessage message;
    message.addCommand(command);
    sendMsgAfterJoin(message.toJsonStr(), receiver);
}

void ExercisesImSession::dealRecvMessage(const QString &message)
{
    // A simulated student only watches the demonstration.
    if (isSimulateStudent())
        return;
    ExercisesMessage received;
    received.fromJsonStr(message);
    const ImMessageCmdBase *command = received.command();
    if (!command) {
        qCWarning(lcExercisesSession).noquote()
                << "error:ExercisesImSession::dealRecvMessage:parse failed" << message;
        return;
    }
    if (!isFromClassTeacher(exercisesImSessionObjectOf(message), "exercise command"))
        return;
    if (command->cmd == kExercisesImSessionClose) {
        Q_EMIT signal_exercisesClose();
        return;
    }
    // Every other command carries a document.
    const auto *document = static_cast<const ExercisesDocumentCmd *>(command);
    if (command->cmd == kExercisesImSessionStart)
        Q_EMIT signal_exercisesStart(document->strcmd,
                                     static_cast<const ExercisesStartCmd *>(command)->bimagehave);
    else if (command->cmd == kTeaching)
        Q_EMIT signal_exercisesTeaching(document->strcmd);
    else if (command->cmd == kAnswerEnd)
        Q_EMIT signal_exercisesAnswerEnd(document->strcmd);
    else if (command->cmd == kCorrect)
        Q_EMIT signal_exerciseCorrectAnswer(document->strcmd);
}
