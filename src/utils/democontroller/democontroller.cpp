#include "democontroller.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "demodatasaver.h"
#include "utils/detachedprocess.h"
#include "utils/json.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTextStream>
#include <QTimer>

Q_LOGGING_CATEGORY(lcDemo, "classdesk.demo")

namespace {

const char kPasswordPrefixKey[] = "demoPasswordPrefix";
const int kPhoneLength = 11;
const int kPasswordPhoneDigits = 6;

QString readLocalFile(const QString &name)
{
    QFile file(DemoDataSaver::getLocalFilePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

DemoController *DemoController::instance_ = nullptr;

void DemoController::initialize()
{
    if (!instance_)
        instance_ = new DemoController;
}

void DemoController::uninitialize()
{
    delete instance_;
    instance_ = nullptr;
}

void DemoController::parseCommadLine(const QStringList &args)
{
    qCInfo(lcDemo).noquote() << "Demo:parseCommadLine:" << args.join(QLatin1Char(' '));
    if (args.size() >= 2) {
        getSimuStudentPhone(args.at(1));
        qCInfo(lcDemo).noquote() << "Demo:parseCommadLine:student index:" << args.at(1);
    } else {
        getSimuStudentPhone(QString());
    }
}

void DemoController::getSimuStudentPhone(const QString &indexText)
{
    Json use(readLocalFile(QStringLiteral("studentsuse.txt")));
    if (use.contains(QStringLiteral("range"))) {
        const QStringList bounds = use.getString(QStringLiteral("range")).split(QLatin1Char('-'));
        if (bounds.size() == 2) {
            m_rangeFrom = bounds.at(0).toInt();
            m_rangeTo = bounds.at(1).toInt();
            qCInfo(lcDemo).nospace() << "Demo:range from:" << m_rangeFrom << ",to:" << m_rangeTo;
        }
    }
    if (use.contains(QStringLiteral("interval"))) {
        m_startInterval = use.getString(QStringLiteral("interval")).toInt();
        qCInfo(lcDemo) << "Demo:StartInterval:" << m_startInterval;
    }

    m_studentIndex = -1;
    if (!indexText.isEmpty()) {
        const int index = indexText.toInt();
        if (m_rangeFrom > 0 && m_rangeFrom <= index && index <= m_rangeTo)
            m_studentIndex = index;
    } else if (m_rangeFrom > 0) {
        m_studentIndex = m_rangeFrom;
    }

    getAllStudentList();
    if (m_studentIndex > 0 && int(m_studentPhones.size()) >= m_studentIndex)
        m_simulateStudentPhone = m_studentPhones.at(size_t(m_studentIndex - 1));
    qCInfo(lcDemo).noquote().nospace() << "Demo:simulateStudentPhone:" << m_simulateStudentPhone
                                       << ",index:" << m_studentIndex;
}

void DemoController::getAllStudentList()
{
    m_studentPhones.clear();
    QFile file(DemoDataSaver::getLocalFilePath(QStringLiteral("studentphones.txt")));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream lines(&file);
        lines.setCodec("UTF-8");
        QString line;
        while (lines.readLineInto(&line) && !line.isEmpty())
            m_studentPhones.push_back(line.left(kPhoneLength));
    }
    QStringList phones;
    for (const QString &phone : m_studentPhones)
        phones.append(phone);
    qCInfo(lcDemo).noquote() << "Demo:student phones:" << phones.join(QLatin1Char(','));
}

void DemoController::joinClassRoom()
{
    if (!isSwcOpenGenerateDemoData()) {
        qCWarning(lcDemo) << "Demo:error:joinClassRoom:demonstration switch off";
        return;
    }
    if (m_simulateStudentPhone.isEmpty()) {
        qCWarning(lcDemo) << "Demo:error:joinClassRoom:simulateStudentPhone is empty";
        return;
    }
    ClientContext *context = ClientContext::clientContext;
    const QString prefix
            = context ? context->getParameter(QLatin1String(kPasswordPrefixKey)) : QString();
    if (prefix.isEmpty() || !context->businessService) {
        qCWarning(lcDemo) << "Demo:error:joinClassRoom:no demonstration login set up";
        return;
    }
    const QString password = prefix + m_simulateStudentPhone.right(kPasswordPhoneDigits);
    qCInfo(lcDemo).noquote() << "Demo:simulateLogin api request:phone:" << m_simulateStudentPhone;
    QString reply;
    if (!context->businessService->simulateLogin(m_simulateStudentPhone, password, reply)) {
        qCWarning(lcDemo) << "Demo:error:joinClassRoom:join api error";
        return;
    }
    setUserInfo(reply);
    doJoinClassRoom();
}

void DemoController::setUserInfo(const QString &reply)
{
    const QJsonObject answer = QJsonDocument::fromJson(reply.toUtf8()).object();
    if (!answer.contains(QLatin1String("data"))) {
        qCWarning(lcDemo) << "Demo:setUserInfo api json no data";
        return;
    }
    const QJsonObject data = answer.value(QLatin1String("data")).toObject();
    if (!data.contains(QLatin1String("krf_student_id")))
        qCWarning(lcDemo).noquote() << "Demo:setUserInfo api error:"
                                    << data.value(QLatin1String("err_message")).toString();

    QJsonObject user{
            {QStringLiteral("id"),
             Json::getValueString(data.value(QLatin1String("krf_student_id")))},
            {QStringLiteral("type"), QStringLiteral("student")},
            {QStringLiteral("name"), m_simulateStudentPhone.right(4)},
            {QStringLiteral("avatar"), QString()},
            {QStringLiteral("mobile"), m_simulateStudentPhone},
            {QStringLiteral("clientType"), QString()},
            {QStringLiteral("password"), QString()},
    };
    qCInfo(lcDemo).noquote() << "Demo:use info:"
                             << QJsonDocument(user).toJson(QJsonDocument::Compact);
    user.insert(QStringLiteral("token"),
                Json::getValueString(data.value(QLatin1String("krf_token"))));
    if (ClientContext *context = ClientContext::clientContext)
        context->setCurrentUser(QJsonDocument(user).toJson(QJsonDocument::Compact));
}

void DemoController::doJoinClassRoom()
{
    const QString classInfo = readLocalFile(QStringLiteral("classentry.txt"));
    qCInfo(lcDemo).noquote() << "Demo:class info:" << classInfo;
    if (classInfo.isEmpty()) {
        qCWarning(lcDemo) << "Demo:error:classInfo info is empty";
        return;
    }
    ClientContext *context = ClientContext::clientContext;
    if (context)
        context->setCurrentClass(classInfo);
    if (!context || !context->currentClass) {
        qCWarning(lcDemo) << "Demo:error:current classEntry is null ";
        return;
    }
    emit joinClassRoomRequested(context->currentClass, false);
    startNextSimuClient();
}

void DemoController::startNextSimuClient()
{
    if (m_studentIndex < 1 || m_studentIndex > int(m_studentPhones.size())) {
        qCWarning(lcDemo) << "Demo:startNextSimuClient:student index wrong:" << m_studentIndex;
        return;
    }
    if (m_studentIndex < m_rangeFrom || m_studentIndex > m_rangeTo) {
        qCWarning(lcDemo) << "Demo:startNextSimuClient:student index not in range:"
                          << m_studentIndex;
        return;
    }
    if (m_studentIndex == m_rangeTo)
        return;
    QTimer::singleShot(m_startInterval * 1000, this, &DemoController::startNextClientNow);
}

bool DemoController::startStudentProcess(const QString &program, const QStringList &arguments)
{
    qint64 pid = 0;
    if (!DetachedProcess::start(program, arguments, &pid))
        return false;
    // The student runs a class of its own; it is collected when it quits.
    DetachedProcess::reapWhenEnded(pid, this);
    return true;
}

void DemoController::startNextClientNow()
{
    const QString program = DemoDataSaver::getLocalFilePath(simulatedStudentProgram());
    const QString next = QString::number(m_studentIndex + 1);
    qCInfo(lcDemo).noquote() << "Demo:startNextSimuClient:"
                             << QStringLiteral("\"%1\" %2").arg(program, next);
    const bool started = m_startProcess ? m_startProcess(program, {next})
                                        : startStudentProcess(program, {next});
    if (!started)
        qCWarning(lcDemo).noquote() << "Demo:startNextSimuClient: not started:" << program;
}
