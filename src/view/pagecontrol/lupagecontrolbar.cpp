#include "view/pagecontrol/lupagecontrolbar.h"

#include "clientcontext.h"
#include "model/serializationcenter.h"
#include "model/user.h"
#include "notificationcenter.h"

#include <QLoggingCategory>
#include <QPushButton>

Q_DECLARE_LOGGING_CATEGORY(lcPageBar)

LuPageControlBar::LuPageControlBar(const QString &containerId, QWidget *parent)
    : PagesControlBar(containerId, parent)
{}

LuPageControlBar::~LuPageControlBar()
{
    qCInfo(lcPageBar) << "life-cycle:LuPageControlBar::~LuPageControlBar";
}

void LuPageControlBar::setup()
{
    PagesControlBar::setup();
    setStyleSheet(QStringLiteral("QFrame {background-color: rgba(79, 84, 110, 90%); "
                                 "border-radius: 6px;} QToolTip {background-color:white; "
                                 "color: black;}"));
    const ClientContext *context = ClientContext::clientContext;
    const User *self = context ? context->currentUser.data() : nullptr;
    if (!self || !self->isTeacher())
        return;
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_enable_user_operate,
            this,
            &LuPageControlBar::enableUserOperate);
    const serializationCenter *store = getSerializationCenter();
    setEnabled(store && store->isRecoverDocDone());
}

void LuPageControlBar::setTransparentAttribute()
{
    setAttribute(Qt::WA_TranslucentBackground, false);
}

QPushButton *LuPageControlBar::createControlButton(const QString &name,
                                                   const QSize &size,
                                                   const QString &normalImage,
                                                   const QString &hoverImage,
                                                   const QString &toolTipKey)
{
    return createSkinnedButton(name, size, normalImage, hoverImage, toolTipKey);
}

void LuPageControlBar::enableUserOperate(bool enable)
{
    setEnabled(enable);
}
