#include "view/setup/qdevicetestbase.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "setup/qssloader.h"
#include "view/setup/qsetupcombobox.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDeviceTestBase, "classdesk.view.setup.devicepage")

namespace {
const QString kComboxStyleSheet = QStringLiteral(":/qss/scripts/setupdlg_combox.qss");
}

QDeviceTestBase::QDeviceTestBase(QWidget *parent)
    : QFrame(parent)
{}

DeviceController *QDeviceTestBase::deviceController()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->classController)
        return nullptr;
    return context->classController->getDeviceController();
}

void QDeviceTestBase::initCombox()
{
    m_deviceList->show();
    m_deviceList->setObjectName(QStringLiteral("devicelistCombox"));
    m_deviceList->setFixedSize(307, 40);
    connect(m_deviceList,
            &qSetupCombobox::signal_currentIndexChanged,
            this,
            &QDeviceTestBase::onDevicelistChanged);
}

void QDeviceTestBase::onDevicelistChanged()
{
    const QString id = getSelectOption();
    qCInfo(lcDeviceTestBase) << "QDeviceTestBase::onDevicelistChanged" << id;
    emit signal_deviceChanged(id);
}

void QDeviceTestBase::updateSelectOptions(const QList<QString> &ids, const QList<QString> &names)
{
    if (!m_deviceList)
        return;
    m_deviceList->clear();
    for (int i = 0; i < ids.size() && i < names.size(); ++i)
        m_deviceList->addItem(names.at(i), ids.at(i));
}

void QDeviceTestBase::setSelectOption(const QString &id)
{
    if (m_deviceList)
        m_deviceList->SetSelect(id);
}

QString QDeviceTestBase::getSelectOption() const
{
    return m_deviceList ? m_deviceList->getCurrentData() : QString();
}

void QDeviceTestBase::loadComboxQss()
{
    if (m_deviceList)
        m_deviceList->setStyleSheet(QSSLoader::instance()->loadQss(kComboxStyleSheet));
}

void QDeviceTestBase::connecSignalsSlot()
{
    qCInfo(lcDeviceTestBase) << "QDeviceTestBase::connecSignalsSlot";
    disConnectSignalsSlot();
    m_deviceChangedConnection = connect(this,
                                        &QDeviceTestBase::signal_deviceChanged,
                                        this,
                                        &QDeviceTestBase::slot_deviceSelectChanged,
                                        Qt::QueuedConnection);
    if (DeviceController *devices = deviceController())
        m_deviceStateConnection = connect(devices,
                                          &DeviceController::signal_deviceStateChanged,
                                          this,
                                          &QDeviceTestBase::onDeviceStateChanged,
                                          Qt::QueuedConnection);
}

void QDeviceTestBase::disConnectSignalsSlot()
{
    qCInfo(lcDeviceTestBase) << "QDeviceTestBase::disConnectSignalsSlot";
    disconnect(m_deviceChangedConnection);
    disconnect(m_deviceStateConnection);
}

void QDeviceTestBase::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    loadComboxQss();
    connecSignalsSlot();
}

void QDeviceTestBase::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    disConnectSignalsSlot();
}

bool QDeviceTestBase::concernsPage(StreamDeviceType pageType,
                                   StreamDeviceType eventType,
                                   StreamDeviceWorkingState state)
{
    return eventType == pageType
           || (eventType == StreamDeviceType_None && state == StreamDeviceWorkingState_ListChanged);
}

bool QDeviceTestBase::refillsList(StreamDeviceWorkingState state)
{
    return state == StreamDeviceWorkingState_Added || state == StreamDeviceWorkingState_Removed
           || state == StreamDeviceWorkingState_ListChanged;
}

bool QDeviceTestBase::changedChoice(const QString &before,
                                    const QString &placeholder,
                                    QString &choice) const
{
    choice = getSelectOption();
    if (choice == before)
        return false;
    if (choice.isEmpty()) {
        qCInfo(lcDeviceTestBase) << "the refill forgot the pick" << before
                                 << "; the current device stays";
        return false;
    }
    if (choice == placeholder)
        choice.clear();
    return true;
}
