#include "view/chatviews/chatinputframe.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportvocabulary.h"
#include "utils/utility.h"
#include "view/chatviews/csnapshotbutton.h"
#include "view/chatviews/mychatedit.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcChatInput, "classdesk.chat")

constexpr int kChatInputFrameButtonSize = 24;
constexpr int kToolSpacing = 12;
const QString kEveryone = QStringLiteral("0");
const QString kChatSource = QStringLiteral("im");

bool chatInputFrameIsTeacher()
{
    const User *user = appcontext::currentUser();
    return user && user->isTeacher();
}

// Whether the class lets this user send pictures from files.
bool loadImageAllowed()
{
    const ClientContext *context = ClientContext::clientContext;
    switch (appcontext::appMode()) {
    case AppMode1vsN:
        return true;
    case AppModeSmallClass: {
        const QString mode = context->getParameter(QStringLiteral("smallClassMode"));
        return mode != QLatin1String("partial") && mode != QLatin1String("super")
               && context->smallClassMode != QLatin1String("largeGroupClass");
    }
    case AppModeLargeClass:
        return chatInputFrameIsTeacher();
    default:
        return false;
    }
}

QPushButton *createToolButton(QWidget *parent, const char *objectName, const char *styleSheet)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(kChatInputFrameButtonSize, kChatInputFrameButtonSize);
    if (styleSheet)
        button->setStyleSheet(QLatin1String(styleSheet));
    return button;
}

} // namespace

ChatInputFrame::ChatInputFrame(QWidget *parent)
    : QFrame(parent)
{}

void ChatInputFrame::setup()
{
    if (m_chatEditor)
        return;
    setObjectName(QStringLiteral("chatinputframe"));
    setStyleSheet(QStringLiteral(
            "#chatinputframe{background-color: transparent;border-top:1px solid #0fffffff}"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(getDefaultHeight());

    buildEditor();
    const User *user = appcontext::currentUser();
    const bool offered = m_showButtons && user && !user->token.isEmpty();
    QBoxLayout *layout = nullptr;
    if (appcontext::appMode() == AppMode1vs1) {
        layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 10, 14, 10);
        if (offered)
            layout->addWidget(createSnapshotButton(true));
    } else {
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 5, 16, 16);
        layout->addLayout(buildToolRow(offered));
    }
    layout->setSpacing(5);
    layout->addWidget(m_chatEditor);
    if (m_showButtons) {
        const Qt::Alignment alignment
                = appcontext::appMode() == AppMode1vs1 ? Qt::AlignCenter : Qt::AlignRight;
        layout->addWidget(createSendButton(), 0, alignment);
    }
}

void ChatInputFrame::buildEditor()
{
    m_chatEditor = new MyChatEdit(this);
    m_chatEditor->setObjectName(QStringLiteral("imFrameInput"));
    m_chatEditor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_chatEditor->setStyleSheet(loadStyleSheet(QStringLiteral(":/qss/scripts/chat_input_box.qss")));
    if (appcontext::appMode() == AppMode1vs1)
        m_chatEditor->setFixedHeight(40 * Constants::ratioScale);
    else
        m_chatEditor->setFixedSize(Constants::chateditorWidth, Constants::chateditorHeight);
    connect(m_chatEditor, &MyChatEdit::areaheighChanged, this, &ChatInputFrame::contentHeighChange);
}

QBoxLayout *ChatInputFrame::buildToolRow(bool offered)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (offered) {
        row->addWidget(createSnapshotButton(false));
        row->addSpacing(kToolSpacing);
        if (loadImageAllowed()) {
            row->addWidget(createLoadImageButton());
            row->addSpacing(kToolSpacing);
        }
        if (chatInputFrameIsTeacher())
            row->addWidget(createForbiddenButton());
    }
    row->addStretch();
    return row;
}

QPushButton *ChatInputFrame::createSnapshotButton(bool oneToOne)
{
    QPushButton *button = oneToOne ? static_cast<QPushButton *>(new CSnapshotButtonFor1VS1(this))
                                   : new CSnapshotButton(this);
    button->setObjectName(QStringLiteral("snapShotButton"));
    button->setFixedSize(kChatInputFrameButtonSize, kChatInputFrameButtonSize);
    button->setStyleSheet(QStringLiteral(
            "#snapShotButton{background-image:url(:/icon/images/icon_snapshot_btn_bg.png);"
            "background-repeat: none;background-position: center;background-color: "
            "transparent;}#snapShotButton:hover{background-image:url(:/icon/images/"
            "icon_snapshot_btn_hover.png);}#snapShotButton:pressed{background-image:url(:/icon/"
            "images/chat/icon_snapshot_btn_pressed.png);}"));
    button->setMouseTracking(true);
    connect(button, &QPushButton::clicked, this, &ChatInputFrame::slot_onclickSnapshot);
    return button;
}

QPushButton *ChatInputFrame::createLoadImageButton()
{
    QPushButton *button = createToolButton(
            this,
            "loadImageButton",
            "#loadImageButton{background-image:url(:/icon/images/chat/icon_load_image.png);"
            "background-repeat: none;background-position: center;background-color: "
            "transparent;}#loadImageButton:hover{background-image:url(:/icon/images/chat/"
            "icon_load_image_hover.png);}#loadImageButton:pressed{background-image:url(:/icon/"
            "images/chat/icon_load_image_pressed.png);}QToolTip{background-color:white;color:"
            "black;}");
    button->setMouseTracking(true);
    button->setToolTip(uiText("SendPictures"));
    connect(button, &QPushButton::clicked, this, &ChatInputFrame::slot_loadImageClicked);
    return button;
}

QPushButton *ChatInputFrame::createForbiddenButton()
{
    m_forbiddenButton = createToolButton(this, "forbiddenButton", nullptr);
    m_forbiddenButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateForbiddenButton(m_allMuted);
    connect(m_forbiddenButton, &QPushButton::clicked, this, &ChatInputFrame::slot_forbidden);
    return m_forbiddenButton;
}

QPushButton *ChatInputFrame::createSendButton()
{
    auto *button = new QPushButton(uiText("SendChatMsgButton"), this);
    button->setObjectName(QStringLiteral("sendChatMsgButton"));
    button->setFixedSize(60, 28);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral(
            "QPushButton{background-color: rgba(82,128,251,1);border-radius:14px;color:white;"
            "font-size:14px;}QPushButton:hover{background-color: rgba(109,149,255,1);}"
            "QPushButton:pressed{background-color: rgba(70,109,214,1);}"));
    connect(button, &QPushButton::clicked, m_chatEditor, &MyChatEdit::slot_sendChatMsg);
    return button;
}

void ChatInputFrame::reset()
{
    if (m_chatEditor)
        m_chatEditor->reset();
}

int ChatInputFrame::getDefaultHeight() const
{
    return appcontext::appMode() == AppMode1vs1 ? 62 : 152;
}

void ChatInputFrame::contentHeighChange(int detHeight)
{
    setFixedHeight(qMax(height() + detHeight, getDefaultHeight()));
}

void ChatInputFrame::setButtonEnable(bool mute)
{
    const User *user = appcontext::currentUser();
    if (!user || user->isTeacher())
        return;
    for (const char *name : {"snapShotButton", "loadImageButton"}) {
        if (auto *button = findChild<QPushButton *>(QString::fromLatin1(name)))
            button->setEnabled(!mute);
    }
}

void ChatInputFrame::updateForbiddenButton(bool allMuted)
{
    qCInfo(lcChatInput) << "updateForbiddenButton" << (allMuted ? "true" : "false");
    if (!m_forbiddenButton)
        return;
    const QString icon = allMuted ? QStringLiteral("icon_forbidden_all")
                                  : QStringLiteral("icon_forbidden_all_cancel");
    m_forbiddenButton->setStyleSheet(
            QStringLiteral("QPushButton{background-image:url(:/icon/images/%1.png);"
                           "background-repeat: none;background-position: center;"
                           "background-color: transparent;}QPushButton:hover{background-image:"
                           "url(:/icon/images/%1_hover.png);}QPushButton:pressed{"
                           "background-image:url(:/icon/images/chat/%1_pressed.png);}"
                           "QToolTip{background-color:white;color:black;}")
                    .arg(icon));
    m_forbiddenButton->setToolTip(uiText(allMuted ? "cancelForbiddenAll" : "forbiddenAll"));
}

void ChatInputFrame::slot_onclickSnapshot()
{
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (!entry)
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    const QWidget *window = roomaccess::mainWindow();
    if (context->appMode == AppModeSmallClass) {
        // The floating chat panel goes first, so that it is not in the picture.
        Q_EMIT hub->signal_showSmallClassChatView(false);
        QTimer::singleShot(m_snapshotDelayMs, this, &ChatInputFrame::slot_delayTakeSnapshow);
    } else if (context->appMode == AppMode1vs1 && entry->lessonType != kLessonTypeExperience) {
        Q_EMIT hub->signal_takeSnapshot(kChatSource);
    } else if (!(window && roomaccess::isScreenShared())) {
        Q_EMIT hub->signal_takeSnapshot(kChatSource);
    }
    ReportUserOptWithParas(ReportModule::common,
                           ReportUserOptCode::chatSnapshotButton,
                           QStringLiteral("ChatInputFrame"),
                           {},
                           QStringLiteral("onclickSnapshot"),
                           0);
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Printscreen_Click);
}

void ChatInputFrame::slot_delayTakeSnapshow()
{
    Q_EMIT NotificationCenter::instance()->signal_takeSnapshot(kChatSource);
}

void ChatInputFrame::slot_loadImageClicked()
{
    Q_EMIT NotificationCenter::instance()->signal_scanuploadshot(kChatSource);
}

void ChatInputFrame::slot_forbidden()
{
    qCInfo(lcChatInput) << "slot_forbidden";
    m_allMuted = !m_allMuted;
    const QString operation = m_allMuted ? QStringLiteral("enable") : QStringLiteral("disable");
    updateForbiddenButton(m_allMuted);
    if (OnlineListCommunicator *members
        = MsgChannelManager::instance()->getOnlineListCommunicator())
        members->unspeakOperate(kEveryone, operation);
    QMap<QString, QString> properties{
            {QStringLiteral("mute_chat"),
             m_allMuted ? QStringLiteral("mute") : QStringLiteral("unmute")}};
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Chat_Mute_Click, properties);
    qCInfo(lcChatInput) << "unspeak: opt " << kEveryone << operation;
}

void ChatInputFrame::slotUnspeakOpResult(QString targetid, QString unspeak, int result)
{
    qCInfo(lcChatInput) << "slotUnspeakOpResult" << targetid << unspeak << result;
    if (result != 1)
        return;
    m_allMuted = unspeak == QLatin1String("enable") && targetid == kEveryone;
    updateForbiddenButton(m_allMuted);
}

void ChatInputFrame::slotUnspeakList(QString unspeaklist)
{
    qCInfo(lcChatInput) << "unspeak:"
                        << "slotUnspeakList" << unspeaklist;
    // Only a list of everyone alone means the whole class is muted.
    const QJsonArray list = QJsonDocument::fromJson(unspeaklist.toUtf8()).array();
    if (list.size() != 1 || list.first().toString() != kEveryone)
        return;
    m_allMuted = true;
    updateForbiddenButton(m_allMuted);
}
