#include "view/exploreframe/xroompopup.h"

#include "clientcontext.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/json.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/scribbleviews/scribbleframe.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcXRoomPopUp, "classdesk.exploreframe.xroom")

namespace {

struct Room
{
    const char *textKey;
    const char *icon;
    // The member of "xSpaceList" holding the address; null for a room whose
    // address is a parameter of its own.
    const char *listMember;
    const char *reportCode;
    const char *operation;
    const char *analyticsType;
};

const Room kRooms[] = {
        {"stageRoom", "stageRoomIcon", "stage_space", "64", "xroom_Stage", "xroom_type_stage"},
        {"rostrumRoom",
         "rostrumRoomIcon",
         "podium_space",
         "65",
         "xroom_Rostrum",
         "xroom_type_rostrum"},
        {"eyeExercises",
         "eyeExercisesIcon",
         nullptr,
         "91",
         "xroom_eyeexercises",
         "xroom_eyeexercises"},
};

constexpr int kXRoomPopUpButtonWidth = 154;
constexpr int kXRoomPopUpButtonHeight = 115;
constexpr int kIconHeight = 86;

QString textStyle(const char *colour)
{
    return QStringLiteral("background-color:rgba(255,255,255,0);color:%1;border: none;font: 12px "
                          "\"Microsoft YaHei UI\";")
            .arg(QLatin1String(colour));
}

QString roomAddress(const ClientContext *context, const Room &room)
{
    if (!room.listMember)
        return context->getParameter(QStringLiteral("eye_exercises_space"));
    // An unreadable list reads as one without the member.
    return Json(context->getParameter(QStringLiteral("xSpaceList")))
            .getString(QLatin1String(room.listMember));
}

// English pages are asked for in English, unless the address chose a
// language itself.
QString withLanguage(const QString &address, const QString &language)
{
    QUrl url(address, QUrl::TolerantMode);
    if (language != QLatin1String("en"))
        return url.toString();
    QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("lang"))) {
        query.addQueryItem(QStringLiteral("lang"), QStringLiteral("en"));
        url.setQuery(query);
    }
    return url.toString();
}

} // namespace

XRoomPopUp::XRoomPopUp(QWidget *parent)
    : BasePopupView(parent)
{}

XRoomPopUp::~XRoomPopUp() = default;

void XRoomPopUp::setSelfDefineLayout(QFrame *centerFrame)
{
    if (!centerFrame)
        return;
    auto *outer = new QVBoxLayout(centerFrame);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame(centerFrame);
    frame->setObjectName(QStringLiteral("XRoomPopUpItemFrame"));
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frame->setStyleSheet(QStringLiteral(
            "#XRoomPopUpItemFrame {background-color:#454961 ;border-radius:6px; border:none}"));
    outer->addWidget(frame);

    auto *rooms = new QVBoxLayout(frame);
    rooms->setSpacing(16);
    rooms->setContentsMargins(23, 23, 23, 23);
    rooms->addStretch(1);
    const char *roomSlots[] = {SLOT(slot_onStageBtnClicked()),
                               SLOT(slot_onRostrumBtnClicked()),
                               SLOT(slot_onEyeExercisesBtnClicked())};
    for (int type = StageRoom; type <= EyeExercisesRoom; ++type) {
        const Room &room = kRooms[type];
        QPushButton *button
                = createControlButton(QLatin1String(room.textKey), QLatin1String(room.icon));
        connect(button, SIGNAL(clicked()), this, roomSlots[type]);
        rooms->addWidget(button);
    }
    rooms->addStretch(1);
}

QPushButton *XRoomPopUp::createControlButton(const QString &textKey, const QString &icon)
{
    return new XRoomButton(QStringLiteral(":/icon/images/%1.png").arg(icon),
                           UISettings::soleInstance()->getString(textKey),
                           nullptr);
}

void XRoomPopUp::openRoom(const int type)
{
    const ClientContext *context = ClientContext::clientContext;
    const bool known = type >= StageRoom && type <= EyeExercisesRoom;
    const Room *room = known ? &kRooms[type] : nullptr;
    if (type == EyeExercisesRoom)
        Q_EMIT signal_cancelCoursewareAuth();
    QString address = room && context ? roomAddress(context, *room) : QString();
    const QString name = room ? uiText(room->textKey) : QString();
    qCInfo(lcXRoomPopUp).noquote() << "XRoomPopUp::openRoom:docPath:" << address
                                   << ",docName:" << name << ",roomType:" << type;
    if (address.isEmpty())
        return;
    address = withLanguage(address, context->getLanguage());
    Q_EMIT NotificationCenter::instance()->signal_openOnlineDoc(address, name, {});
    // The room is a document: the board's tool bar leaves drawing for it.
    if (ScribbleFrame *tools = roomaccess::scribbleFrame())
        tools->switchToDocMode();
    const QString operation = QLatin1String(room->operation);
    ReportUserOptWithParas(
            QStringLiteral("common"), QLatin1String(room->reportCode), operation, {}, operation, 0);
    QMap<QString, QString> properties{
            {QStringLiteral("xroom_type"), QLatin1String(room->analyticsType)}};
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Xroom_Stage_Click, properties);
}

void XRoomPopUp::slot_onStageBtnClicked()
{
    hide();
    openRoom(StageRoom);
}

void XRoomPopUp::slot_onRostrumBtnClicked()
{
    hide();
    openRoom(RostrumRoom);
}

void XRoomPopUp::slot_onEyeExercisesBtnClicked()
{
    hide();
    openRoom(EyeExercisesRoom);
}

XRoomButton::XRoomButton(const QString &iconPath, const QString &text, QWidget *parent)
    : QPushButton(parent)
{
    setFixedSize(kXRoomPopUpButtonWidth, kXRoomPopUpButtonHeight);
    setStyleSheet(
            QStringLiteral("QPushButton {background-color:#5E637A; border:none; "
                           "border-radius:6px;}QPushButton:hover {background-color:#737690;}"));
    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(QPixmap(iconPath));
    iconLabel->setFixedSize(width(), kIconHeight);
    m_textLabel = new QLabel(this);
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setText(text);
    m_textLabel->setStyleSheet(textStyle("#E0E1EC"));
    m_textLabel->setFixedSize(width(), height() - iconLabel->height());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(iconLabel);
    layout->addWidget(m_textLabel);
}

void XRoomButton::enterEvent(QEvent *event)
{
    m_textLabel->setStyleSheet(textStyle("#ffffff"));
    QPushButton::enterEvent(event);
}

void XRoomButton::leaveEvent(QEvent *event)
{
    m_textLabel->setStyleSheet(textStyle("#E0E1EC"));
    QPushButton::leaveEvent(event);
}
