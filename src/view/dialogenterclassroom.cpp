#include "dialogenterclassroom.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "ui_dialogenterclassroom.h"
#include "utils/mac/machelper.h"
#include "view/common/uisettings.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcEnterClassRoom, "classdesk.view.enterclassroom")

QString DialogEnterClassRoom::lastClassId = QStringLiteral("123456");
bool DialogEnterClassRoom::firstEntening = true;

namespace {

// The application id this form enters classes under.
const char kTestAppId[] = "quillmoor";
const char kTestClassTitle[] = "测试课程";
// The platform UUID without dashes and its NUL.
const int kDialogEnterClassRoomGuidBufferBytes = 33;

struct Item
{
    const char *textKey;
    const char *value;
};

const Item kClassTypes[] = {
        {"classType_1vsN", "1vsN"},
        {"classType_1vs1", "1vs1"},
        {"classType_largeClass", "largeClass"},
        {"classType_smallClass", "smallClass"},
        {"classType_IBL", "IBL"},
};

const Item kRoles[] = {
        {"actor_teacher", "teacher"},
        {"actor_student", "student"},
        {"actor_assistant", "assistant"},
};

// Engine names are shown as they are, not from the text table.
const Item kStreamServices[] = {
        {"Agora", "agora"},
        {"Zego", "zego"},
        {"Tencent", "tx"},
        {"VEK Media", "qx"},
        {"Default", "vek"},
};

enum ClassTypeRow { Row1vsN = 0, Row1vs1 = 1, RowLargeClass = 2 };

template<int N>
void addTextItems(QComboBox *box, const Item (&items)[N])
{
    const UISettings *texts = UISettings::soleInstance();
    for (const Item &item : items)
        box->addItem(texts->getString(QLatin1String(item.textKey)), QLatin1String(item.value));
}

// Texts typed into the form may hold quotes and backslashes: a JSON object
// keeps the records well-formed whatever was typed.
QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

int classStatus(bool endedTicked, bool ongoingTicked)
{
    if (endedTicked)
        return 3;
    return ongoingTicked ? 2 : 1;
}

} // namespace

DialogEnterClassRoom::DialogEnterClassRoom(QWidget *parent)
    : DialogBase(parent)
    , m_ui(std::make_unique<Ui_DialogEnterClassRoom>())
{
    m_ui->setupUi(this);
    setWindowTitle(UISettings::soleInstance()->getString(QStringLiteral("maintitle")));
    fillSelectors();
    showContext();
    if (!showDefaults())
        return;
    connect(m_ui->okButton, &QPushButton::clicked, this, &DialogEnterClassRoom::clickOkButton);
}

DialogEnterClassRoom::~DialogEnterClassRoom() = default;

void DialogEnterClassRoom::fillSelectors()
{
    addTextItems(m_ui->cbClassCategory, kClassTypes);
    addTextItems(m_ui->actorTypeComboBox, kRoles);
    for (const Item &item : kStreamServices)
        m_ui->cbStreamService->addItem(QLatin1String(item.textKey), QLatin1String(item.value));
}

void DialogEnterClassRoom::showContext()
{
    const ClientContext *context = ClientContext::clientContext;
    const int service = m_ui->cbStreamService->findData(context->streamService);
    if (service >= 0)
        m_ui->cbStreamService->setCurrentIndex(service);

    switch (context->appMode) {
    case AppMode1vs1:
        m_ui->cbClassCategory->setCurrentIndex(Row1vs1);
        break;
    case AppModeLargeClass:
        m_ui->cbClassCategory->setCurrentIndex(RowLargeClass);
        break;
    default:
        m_ui->cbClassCategory->setCurrentIndex(Row1vsN);
        break;
    }

    const ClassEntry *current = context->currentClass;
    const bool classKnown = current && current->isValid();
    m_ui->sessionIdEdit->setText(classKnown ? current->getClassId() : lastClassId);
    m_ui->sessionIdEdit->setEnabled(!classKnown);
}

bool DialogEnterClassRoom::showDefaults()
{
    char guid[kDialogEnterClassRoomGuidBufferBytes] = {};
    if (!machelper::GetGuidA(guid, kDialogEnterClassRoomGuidBufferBytes)) {
        qCWarning(lcEnterClassRoom) << "got an error when fetching guid";
        return false;
    }
    const QString defaultUserName = QString::fromLatin1(guid);

    const User *user = ClientContext::clientContext->currentUser;
    m_ui->actorNameEdit->setText(user && !user->id.isEmpty() ? user->id : defaultUserName);
    if (user) {
        QComboBox *roles = m_ui->actorTypeComboBox;
        roles->setEnabled(true);
        const int role = roles->findData(user->type);
        if (role >= 0) {
            roles->setCurrentIndex(role);
            // Once an entry was confirmed, a known user keeps his role.
            roles->setEnabled(firstEntening);
        }
    }
    m_ui->actorNameEdit->setEnabled(true);
    m_ui->teacherNameEdit->setText(QStringLiteral("teacherA"));
    m_ui->teacherIdEdit->setText(QStringLiteral("890"));
    return true;
}

void DialogEnterClassRoom::clickOkButton()
{
    // Setting the user and the class waits on the business server and runs
    // events meanwhile: read the whole form first, and confirm only once.
    m_ui->okButton->setEnabled(false);
    const QString classId = m_ui->sessionIdEdit->text();
    const QString userName = m_ui->actorNameEdit->text();
    const QString role = m_ui->actorTypeComboBox->currentData().toString();
    const QString scenario = m_ui->cbClassCategory->currentData().toString();
    const QString teacherName = m_ui->teacherNameEdit->text();
    const QString teacherId = m_ui->teacherIdEdit->text();
    const QString streamService = m_ui->cbStreamService->currentData().toString();
    const int status
            = classStatus(m_ui->ckbClassEnd->isChecked(), m_ui->ckbClassOngoing->isChecked());
    const QString displayName = role == QLatin1String("teacher") ? teacherName : userName;

    ClientContext *context = ClientContext::clientContext;
    context->appId = QLatin1String(kTestAppId);
    qCDebug(lcEnterClassRoom) << "DialogEnterClassRoom setAppId";

    const QPointer<DialogEnterClassRoom> self(this);
    context->setCurrentUser(compactJson({
            {QStringLiteral("id"), userName},
            {QStringLiteral("name"), displayName},
            {QStringLiteral("type"), role},
    }));

    QJsonObject classRecord{
            {QStringLiteral("id"), classId},
            {QStringLiteral("title"), QString::fromUtf8(kTestClassTitle)},
            {QStringLiteral("scenario"), scenario},
            {QStringLiteral("teacher_id"), teacherId},
            {QStringLiteral("teacher_name"), teacherName},
            {QStringLiteral("status"), status},
    };
    classRecord.insert(
            status == 3 ? QStringLiteral("endTime") : QStringLiteral("startTime"),
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    context->setCurrentClass(compactJson(classRecord));
    context->setStreamService(streamService);
    context->setParameter(QStringLiteral("scenario"), scenario);

    lastClassId = classId;
    firstEntening = false;
    if (self)
        close();
}
