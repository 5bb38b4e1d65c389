#include "headviewcontext.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/commandcontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "view/common/uisettings.h"

#include <QWidget>

namespace headview {

QString text(const QString &key)
{
    return uiText(key);
}

bool currentUserIs(bool (User::*role)() const)
{
    const User *user = currentUser();
    return user && (user->*role)();
}

void followCommandSwitch(QWidget *widget)
{
    if (ClassController *controller = classController()) {
        QObject::connect(controller->getCommandController(),
                         &CommandController::signal_enabledChanged,
                         widget,
                         &QWidget::setEnabled);
    }
    widget->setEnabled(false);
}

} // namespace headview
