#include "view/chatviews/chatinputframe.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "utils/utility.h"
#include "view/chatviews/mychatedit.h"

#include <QBoxLayout>
#include <QPushButton>

namespace {

bool oneToOne()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->appMode == AppMode1vs1;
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

    m_chatEditor = new MyChatEdit(this);
    m_chatEditor->setObjectName(QStringLiteral("imFrameInput"));
    m_chatEditor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_chatEditor->setStyleSheet(loadStyleSheet(QStringLiteral(":/qss/scripts/chat_input_box.qss")));

    QBoxLayout *layout = nullptr;
    if (oneToOne()) {
        layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 10, 14, 10);
        m_chatEditor->setFixedHeight(40 * Constants::ratioScale);
    } else {
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 5, 16, 16);
        m_chatEditor->setFixedSize(Constants::chateditorWidth, Constants::chateditorHeight);
    }
    layout->setSpacing(5);
    layout->addWidget(m_chatEditor);
}

void ChatInputFrame::reset()
{
    if (m_chatEditor)
        m_chatEditor->reset();
}

int ChatInputFrame::getDefaultHeight() const
{
    return oneToOne() ? 62 : 152;
}

void ChatInputFrame::setButtonEnable(bool mute)
{
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    if (!user || user->isTeacher())
        return;
    for (const char *name : {"snapShotButton", "loadImageButton"}) {
        if (auto *button = findChild<QPushButton *>(QString::fromLatin1(name)))
            button->setEnabled(!mute);
    }
}

void ChatInputFrame::slotUnspeakOpResult(QString, QString, int) {}

void ChatInputFrame::slotUnspeakList(QString) {}
