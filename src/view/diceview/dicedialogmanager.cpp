#include "dicedialogmanager.h"

#include "dicedialog.h"

#include "adapter/imsession/commandidentity.h"
#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/mac/machelper.h"
#include "utils/templatefill.h"
#include "utils/utility.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcDice, "classdesk.dice")

DiceDialogManager::DiceDialogManager(QObject *parent)
    : QObject(parent)
{}

DiceDialogManager::~DiceDialogManager()
{
    closeDialog();
}

void DiceDialogManager::startDice()
{
    closeDialog();
    send(QStringLiteral("open"));
    DiceDialog *dialog = openDialog(true);
    connect(dialog, &DiceDialog::signal_rollRequested, this, &DiceDialogManager::rollDice);
    connect(dialog, &QObject::destroyed, this, &DiceDialogManager::onTeacherClosed);
}

void DiceDialogManager::rollDice()
{
    if (!m_dialog || m_dialog->isRolling())
        return;
    const int number = QRandomGenerator::global()->bounded(1, 7);
    send(QStringLiteral("start"), QString::number(number));
    m_dialog->roll(number);
}

void DiceDialogManager::onTeacherClosed()
{
    send(QStringLiteral("close"));
}

void DiceDialogManager::reciveDiceMessage(const QString &command)
{
    const QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
    const ClientContext *context = ClientContext::clientContext;
    const QString ownId = context && context->currentUser ? context->currentUser->id : QString();
    const QString classId
            = context && context->currentClass ? context->currentClass->getClassId() : QString();
    if (object.value(QLatin1String("userid")).toString() == ownId
        || object.value(QLatin1String("roomid")).toString() != classId) {
        qCDebug(lcDice).noquote() << "DiceDialogManager: ignored" << command;
        return;
    }
    const QString cmd = object.value(QLatin1String("cmd")).toString();
    if (cmd == QLatin1String("open")) {
        if (!m_dialog)
            openDialog(false);
    } else if (cmd == QLatin1String("start")) {
        const int number = object.value(QLatin1String("number")).toInt();
        if (number < 1 || number > 6) {
            qCWarning(lcDice).noquote() << "DiceDialogManager: no die has" << number;
            return;
        }
        (m_dialog ? m_dialog.data() : openDialog(false))->roll(number);
    } else if (cmd == QLatin1String("close")) {
        closeDialog();
    }
}

// The students' windows close with the teacher's.
void DiceDialogManager::reset()
{
    qCInfo(lcDice) << "DiceDialogManager::reset";
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->currentUser && context->currentUser->isTeacher())
        send(QStringLiteral("close"));
    closeDialog();
}

DiceDialog *DiceDialogManager::openDialog(bool roller)
{
    auto *dialog = new DiceDialog(m_parentWidget, roller);
    m_dialog = dialog;
    if (m_frameMs >= 0)
        dialog->setFrameMs(m_frameMs);
    dialog->setCenterWidget(m_parentWidget);
    dialog->setupView();
    if (m_raiseWindow)
        dialog->SetWindowLevel(machelper::PopUpMenuLevel);
    dialog->showFrame();
    return dialog;
}

// Closed from here, the window tells nobody.
void DiceDialogManager::closeDialog()
{
    if (!m_dialog)
        return;
    DiceDialog *dialog = m_dialog;
    m_dialog = nullptr;
    dialog->disconnect(this);
    dialog->closeFrame();
}

void DiceDialogManager::send(const QString &cmd, const QString &number)
{
    ImSession *session = ImSession::imSession;
    const CommandIdentity self = CommandIdentity::current();
    // Commands speak for a user in a class.
    if (!session || self.userId.isEmpty() || self.classId.isEmpty())
        return;
    const QString command
            = number.isEmpty()
                      ? ns_utils::fillTemplate(uR"({"cmd": "%1","userid":"%2","roomid":"%3"})",
                                               {cmd, self.userId, self.classId})
                      : ns_utils::fillTemplate(
                              uR"({"cmd": "%1","number": %2,"userid":"%3","roomid":"%4"})",
                              {cmd, number, self.userId, self.classId});
    session->sendStreamMessage(
            formatMsgWithCommad(QStringLiteral("dice"), command, QStringLiteral("1.0")),
            QString(),
            false);
}

DiceDialog *DiceDialogManager::dialog() const
{
    return m_dialog;
}
