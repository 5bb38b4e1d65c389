#include "dicedialogmanager.h"

#include "dicedisplaydialog.h"

#include "adapter/imsession/commandidentity.h"
#include "adapter/imsession/imsession.h"
#include "classtools/classtoolregistry.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/modules/reportcommonlog.h"
#include "utils/mac/machelper.h"
#include "utils/templatefill.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/exploreframe/toolcasepopup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDice, "classdesk.dice")

namespace {

// The tool case places the dice itself.
const bool kDiceKindRegistered = ClassToolRegistry::add(
        {ToolName::dice, {QStringLiteral("dice")}, {}, [](QObject *parent) -> ClassTool * {
             return new DiceDialogManager(parent);
         }});

} // namespace

DiceDialogManager::DiceDialogManager(QObject *parent)
    : ClassTool(parent)
{}

DiceDialogManager::~DiceDialogManager()
{
    closeDialog();
}

void DiceDialogManager::openForTeacher(ClassToolHost &host)
{
    setParentWidget(host.toolWindowParent());
    setRaiseWindow(host.raisesToolWindows());
    startDice();
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("74"),
                           QStringLiteral("Dice_Click"),
                           {},
                           QStringLiteral("Dice_Click"),
                           0);
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Dice_Click);
}

void DiceDialogManager::receive(ClassToolHost &host, const QString &type, const QString &command)
{
    Q_UNUSED(type)
    setParentWidget(host.toolWindowParent());
    reciveDiceMessage(command);
}

void DiceDialogManager::startDice()
{
    closeDialog();
    send(QStringLiteral("open"));
    showDialog();
}

void DiceDialogManager::reciveDiceMessage(const QString &command)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser || !context->currentClass)
        return;
    const QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
    if (object.value(QLatin1String("userid")).toString() == context->currentUser->id
        || object.value(QLatin1String("roomid")).toString()
                   != context->currentClass->getClassId()) {
        qCInfo(lcDice).noquote() << "DiceDialogManager::reciveDiceMessage:room is not right"
                                 << command;
        return;
    }
    const QString cmd = object.value(QLatin1String("cmd")).toString();
    if (cmd == QLatin1String("open")) {
        showDialog();
    } else if (cmd == QLatin1String("start")) {
        const int number = object.value(QLatin1String("number")).toInt();
        qCInfo(lcDice) << "DiceDialogManager::showDiceAnimation:" << number;
        if (number < 1 || number > 6) {
            qCWarning(lcDice).noquote() << "DiceDialogManager: no die has" << number;
            return;
        }
        if (DiceDisplayDialog *dialog = showDialog())
            dialog->showDiceAnimation(number);
    } else if (cmd == QLatin1String("close")) {
        closeDialog();
    }
}

// The students' windows close with the teacher's.
void DiceDialogManager::reset()
{
    qCInfo(lcDice) << "DiceDialogManager::reset";
    sendCloseDiceMessage();
    closeDialog();
}

void DiceDialogManager::slot_ondialogClose()
{
    qCInfo(lcDice) << "DiceDialogManager::slot_ondialogClose";
    sendCloseDiceMessage();
}

void DiceDialogManager::slot_onDiceNumberChanged(int number)
{
    send(QStringLiteral("start"), QString::number(number));
}

DiceDisplayDialog *DiceDialogManager::showDialog()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser)
        return nullptr;
    recoverFromMinimized();
    if (!m_parentWidget)
        m_parentWidget = roomaccess::mainWindow();
    if (m_dialog)
        return m_dialog;
    auto *dialog = new DiceDisplayDialog(m_parentWidget);
    m_dialog = dialog;
    connect(dialog,
            &DiceDisplayDialog::signal_diceClose,
            this,
            &DiceDialogManager::slot_ondialogClose,
            Qt::DirectConnection);
    connect(dialog,
            &DiceDisplayDialog::signal_numberChanged,
            this,
            &DiceDialogManager::slot_onDiceNumberChanged,
            Qt::QueuedConnection);
    const bool teacher = context->currentUser->isTeacher();
    // Over a shared screen the window centres on the screen, not the board.
    dialog->setCenterWidget(teacher && m_raiseWindow ? nullptr : m_parentWidget.data());
    dialog->setHasCloseButton(teacher);
    if (m_raiseWindow)
        dialog->SetWindowLevel(machelper::PopUpMenuLevel);
    dialog->setFrameSize(DiceDisplayDialog::frameWidth, DiceDisplayDialog::frameHeight);
    dialog->setupView();
    dialog->showFrame();
    qCInfo(lcDice) << "DiceDialogManager::showDiceAnimation:create dialog:";
    return dialog;
}

// Closed from here, the window tells nobody.
void DiceDialogManager::closeDialog()
{
    if (!m_dialog)
        return;
    DiceDisplayDialog *dialog = m_dialog;
    m_dialog = nullptr;
    dialog->disconnect(this);
    dialog->closeFrame();
}

void DiceDialogManager::sendCloseDiceMessage()
{
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->currentUser && context->currentUser->isTeacher())
        send(QStringLiteral("close"));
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

DiceDisplayDialog *DiceDialogManager::dialog() const
{
    return m_dialog;
}
