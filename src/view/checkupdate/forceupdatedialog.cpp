#include "forceupdatedialog.h"

#include "utils/sparkle/sparkleupdater.h"
#include "view/common/uisettings.h"

#include <QLabel>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcForceUpdate, "classdesk.update")

ForceUpdateDialog::ForceUpdateDialog(QWidget *parent)
    : QFrame(parent)
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("ForceUpdateDialog"));
    setStyleSheet(QStringLiteral("border-image:url(:/icon/images/forceupdate_background.png)"));
    m_label->setObjectName(QStringLiteral("forceUpdateLabel"));
    m_label->setAlignment(Qt::AlignHCenter);
    m_label->setGeometry(486, 386, 108, 25);
    m_label->setStyleSheet(QStringLiteral(
            "border-image:none;color:#13A7FF;font-size:18px;font-family:\"PingFangSC-Medium\";"));
    m_label->setText(UISettings::soleInstance()->getString(QStringLiteral("updatePlease")));
}

void ForceUpdateDialog::setMessage(const QString &message)
{
    m_label->setText(message);
}

void ForceUpdateDialog::onUpdate()
{
    qCInfo(lcForceUpdate) << "ForceUpdateDialog onUpdate.";
    SparkleUpdater::instance()->forceUpdate();
}
