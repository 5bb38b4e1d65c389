#include "view/exploreframe/imframe.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/chatviews/chatinputframe.h"
#include "view/chatviews/mychatedit.h"
#include "view/memberlist/onlinelistcommunicator.h"
#include "view/snapshootview/snapimageviewer.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>

namespace {
Q_LOGGING_CATEGORY(lcImFrame, "classdesk.exploreframe")

} // namespace

ImFrame::ImFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("imFrame"));
    setStyleSheet(QStringLiteral("background: transparent;"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_imImageViewerClick,
            this,
            &ImFrame::slot_imImageViewerClick);
}

void ImFrame::setup()
{
    if (m_imContent) {
        qCInfo(lcImFrame) << "ImFrame::setup:imContent is not null ret";
        return;
    }
    qCInfo(lcImFrame) << "ImFrame::setup:" << this;
    m_imContent = new CefChatWebView(this);
    connectSendpicSignals();
    restartImSession();
    m_imContent->setObjectName(QStringLiteral("imContent"));
    m_imContent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_imContent);

    auto *separator = new QLabel(this);
    separator->setObjectName(QStringLiteral("classBoardSeparatorLine"));
    separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    separator->setFixedSize(340, 1);
    separator->setStyleSheet(QStringLiteral("background-color:rgba(255,255,255,6%)"));
    layout->addWidget(separator, 0, Qt::AlignHCenter);

    if (!m_chatInputFrame) {
        m_chatInputFrame = new ChatInputFrame(this);
        m_chatInputFrame->setup();
        layout->addWidget(m_chatInputFrame, 0, Qt::AlignBottom);
    }
    connectChatInput();
}

// The in-class session starts anew with the chat; an experience lesson says
// nothing in class and keeps it closed.
void ImFrame::restartImSession()
{
    ImSession *session = ImSession::imSession;
    if (!session)
        return;
    if (session->isOpen())
        session->close();
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (entry && entry->lessonType != kLessonTypeExperience)
        session->open(QString());
}

void ImFrame::connectChatInput()
{
    MyChatEdit *editor = m_chatInputFrame->getChatEditor();
    CefChatWebAdapter *channel = m_imContent->getChatChannel();
    if (editor) {
        if (channel)
            connect(editor, &MyChatEdit::confirmSend, channel, &CefChatWebAdapter::onSendMessage);
        connect(editor,
                &MyChatEdit::confirmSendInExperienceLesson,
                m_imContent,
                &CefChatWebView::appendText);
    }
    if (channel) {
        connect(channel, &CefChatWebAdapter::chatLogInSuccess, this, &ImFrame::onChatLogInSuccess);
        connect(channel, &CefChatWebAdapter::chatDisconnect, this, &ImFrame::onChatDisconnect);
    }
    if (OnlineListCommunicator *members
        = MsgChannelManager::instance()->getOnlineListCommunicator()) {
        connect(members,
                &OnlineListCommunicator::sigSelfUnspeakStateNotify,
                this,
                &ImFrame::slotUnspeakNotify);
        connect(members,
                &OnlineListCommunicator::sigUnspeakOpResult,
                m_chatInputFrame,
                &ChatInputFrame::slotUnspeakOpResult);
        connect(members,
                &OnlineListCommunicator::sigUnspeakList,
                m_chatInputFrame,
                &ChatInputFrame::slotUnspeakList);
    }
}

void ImFrame::connectSendpicSignals()
{
    const ClientContext *context = ClientContext::clientContext;
    DefaultBusinessService *service = context ? context->businessService : nullptr;
    CefChatWebAdapter *channel = m_imContent ? m_imContent->getChatChannel() : nullptr;
    if (!service || !channel)
        return;
    connect(service,
            &DefaultBusinessService::signal_UploadpicStart,
            channel,
            &CefChatWebAdapter::uploadpicStart);
    connect(service,
            &DefaultBusinessService::signal_UploadpicFinished,
            channel,
            &CefChatWebAdapter::uploadpicFinished);
}

void ImFrame::reset()
{
    qCInfo(lcImFrame) << "ImFrame::reset:" << this;
    if (m_chatInputFrame)
        m_chatInputFrame->reset();
    if (m_imContent)
        m_imContent->reset();
    closeImageViewer();
}

void ImFrame::onChatLogInSuccess()
{
    qCInfo(lcImFrame) << "ImFrame::onChatLogInSuccess:" << this;
    ReportCommonLog::keyInfo(
            QStringLiteral("common"), QStringLiteral("13"), QStringLiteral("chat join sucess"));
    if (MyChatEdit *editor = m_chatInputFrame ? m_chatInputFrame->getChatEditor() : nullptr)
        editor->onChatLogInSuccess();
}

void ImFrame::onChatDisconnect()
{
    ReportCommonLog::keyInfo(
            QStringLiteral("common"), QStringLiteral("14"), QStringLiteral("chat disconnect"));
    if (MyChatEdit *editor = m_chatInputFrame ? m_chatInputFrame->getChatEditor() : nullptr)
        editor->onChatDisconnect();
}

void ImFrame::slotUnspeakNotify(bool prohibit)
{
    MyChatEdit *editor = m_chatInputFrame ? m_chatInputFrame->getChatEditor() : nullptr;
    if (!editor)
        return;
    editor->onChatMuted(prohibit);
    m_chatInputFrame->setButtonEnable(prohibit);
}

void ImFrame::slot_imImageViewerClick(const QString &url,
                                      const QString &filename,
                                      int width,
                                      int height)
{
    closeImageViewer();
    m_imageViewer = new SnapImageViewer(this, url);
    m_imageViewer->showImage(url, filename, width, height);
}

void ImFrame::closeImageViewer()
{
    if (!m_imageViewer)
        return;
    m_imageViewer->close();
    m_imageViewer->deleteLater();
    m_imageViewer = nullptr;
}
