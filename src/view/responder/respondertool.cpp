#include "respondertool.h"

#include "respondercontroller.h"
#include "studentrespondercontroller.h"

#include "classtools/classtoolregistry.h"
#include "utils/json.h"
#include "view/exploreframe/toolcasepopup.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcResponderView)

namespace {

// The tool case places the responder itself.
const bool kResponderKindRegistered = ClassToolRegistry::add({ToolName::responder,
                                                              {QStringLiteral("responder")},
                                                              {},
                                                              [](QObject *parent) -> ClassTool * {
                                                                  return new ResponderTool(parent);
                                                              }});

} // namespace

ResponderTool::ResponderTool(QObject *parent)
    : ClassTool(parent)
{}

ResponderController *ResponderTool::teacherSide() const
{
    return m_teacherSide;
}

StudentResponderController *ResponderTool::studentSide() const
{
    return m_studentSide;
}

void ResponderTool::openForTeacher(ClassToolHost &host)
{
    if (!m_teacherSide)
        m_teacherSide = new ResponderController(this);
    m_teacherSide->m_parentWidget = host.toolWindowParent();
    m_teacherSide->m_centerWidget = host.toolArea(ClassToolArea::SlidesUnlessShared);
    m_teacherSide->m_raiseWindow = host.raisesToolWindows();
    m_teacherSide->startResponderView();
}

void ResponderTool::takeAnswer(const QString &command, const QString &senderId)
{
    if (!m_teacherSide)
        return;
    // An answer counts for the student the channel names as its sender.
    const QString answering
            = ns_json::objectOfText(command).value(QLatin1String("userid")).toString();
    if (!senderId.isEmpty() && answering != senderId) {
        qCWarning(lcResponderView).noquote()
                << "TeacherClassBoard::onRecievedResponderCmd: answer for" << answering << "sent by"
                << senderId << "dropped";
        return;
    }
    m_teacherSide->processMessage(command);
}

void ResponderTool::receive(ClassToolHost &host, const QString &type, const QString &command)
{
    Q_UNUSED(type)
    if (!m_studentSide) {
        m_studentSide = new StudentResponderController(this);
        m_studentSide->setSecondMs(host.scaledMs(1000));
    }
    m_studentSide->setParentWidget(host.toolWindowParent());
    m_studentSide->setCenterWidget(host.toolArea(ClassToolArea::Content));
    m_studentSide->processResponderCmd(command);
}

void ResponderTool::close()
{
    if (m_teacherSide)
        m_teacherSide->reset();
    if (m_studentSide)
        m_studentSide->reset();
}
