#include "view/setup/setupdlg.h"

#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/remotedevicechecksession.h"
#include "model/classentry.h"
#include "model/user.h"
#include "setup/qssloader.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/setup/audiotestview.h"
#include "view/setup/commview.h"
#include "view/setup/dragbase.h"
#include "view/setup/qdevicetestbase.h"
#include "view/setup/videotestview.h"

#include <QBitmap>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSetupDlg, "classdesk.view.setup.dialog")

namespace {
const QString kStyleSheet = QStringLiteral(":/qss/scripts/setupdlg.qss");
const int kSetupDlgCornerRadius = 10;
} // namespace

SetupDlg::SetupDlg(QWidget *parent)
    : DialogBase(parent)
    , m_buttonGroup(new QButtonGroup(this))
    , m_drag(new DragBase(this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("SetupDlgbgk"));
    setFixedSize(600, 470);
    m_buttonGroup->setExclusive(true);

    auto *body = new QWidget(this);
    body->setMinimumHeight(300);
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto *left = new QWidget(body);
    left->setObjectName(QStringLiteral("setupdlg_left"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 1, 0);
    leftLayout->setSpacing(0);
    leftLayout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *stack = new QStackedWidget(body);
    stack->setObjectName(QStringLiteral("rightstack"));
    bodyLayout->addWidget(left);
    bodyLayout->addWidget(stack);

    if (showsCommonPage())
        addBtnComm(left, stack);
    addBtnAudio(left, stack);
    addBtnVideo(left, stack);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTitleBar());
    layout->addWidget(body);

    connect(this, &SetupDlg::signal_updateUI, this, &SetupDlg::slot_updateUI, Qt::QueuedConnection);
    notifySubWindowCreate();
}

bool SetupDlg::showsCommonPage()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser || !context->currentUser->isTeacher())
        return false;
    if (context->appMode == AppMode1vsN)
        return true;
    if (context->appMode != AppModeSmallClass)
        return false;
    const QString smallClassMode = context->getParameter(QStringLiteral("smallClassMode"));
    const QString scenario
            = context->currentClass ? context->currentClass->getScenario() : QString();
    return smallClassMode != QLatin1String("partial") && smallClassMode != QLatin1String("super")
           && scenario != QLatin1String("largeGroupClass");
}

QWidget *SetupDlg::makeTitleBar()
{
    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("setupdlg_title"));
    title->setFixedHeight(51);
    auto *layout = new QHBoxLayout(title);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(38);
    layout->addStretch();
    auto *text
            = new QLabel(UISettings::instance()->getString(QStringLiteral("setup_title")), title);
    text->setObjectName(QStringLiteral("setup_titletext"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
    auto *close = new QPushButton(title);
    close->setObjectName(QStringLiteral("setupdlg_close"));
    close->setFlat(true);
    connect(close, &QPushButton::released, this, &SetupDlg::slot_close);
    layout->addWidget(close);
    layout->addSpacing(16);
    return title;
}

QPushButton *SetupDlg::CreateBtn(QWidget *parent, const QString &textKey, const QString &name)
{
    auto *button = new QPushButton(UISettings::instance()->getString(textKey), parent);
    button->setFixedSize(160, 44);
    button->setObjectName(QStringLiteral("setup_btn_") + name);
    button->setCheckable(true);
    m_buttonGroup->addButton(button);
    return button;
}

void SetupDlg::addPage(QWidget *left,
                       QStackedWidget *stack,
                       const QString &textKey,
                       const QString &name,
                       QWidget *page)
{
    QPushButton *button = CreateBtn(left, textKey, name);
    auto *column = static_cast<QVBoxLayout *>(left->layout());
    // Before the column's trailing spacer.
    column->insertWidget(column->count() - 1, button);
    stack->addWidget(page);
    connect(button, &QPushButton::released, stack, [stack, page] {
        stack->setCurrentWidget(page);
    });
    if (name == QLatin1String("video"))
        m_videoButton = button;
}

void SetupDlg::addBtnComm(QWidget *left, QStackedWidget *stack)
{
    addPage(left,
            stack,
            QStringLiteral("setup_set_comm"),
            QStringLiteral("comm"),
            new CommView(this));
}

void SetupDlg::addBtnAudio(QWidget *left, QStackedWidget *stack)
{
    addPage(left,
            stack,
            QStringLiteral("setup_set_audio"),
            QStringLiteral("audio"),
            new AudioTestView(this));
}

void SetupDlg::addBtnVideo(QWidget *left, QStackedWidget *stack)
{
    addPage(left,
            stack,
            QStringLiteral("setup_set_video"),
            QStringLiteral("video"),
            new VideoTestView(this));
}

int SetupDlg::exec()
{
    QWidget *mainWindow = roomaccess::mainWindow();
    if (!mainWindow || roomaccess::shownDialog()) {
        qCInfo(lcSetupDlg) << "SetupDlg::exec: not shown, another dialog is up or no main window";
        return 0;
    }
    DeviceController *devices = QDeviceTestBase::deviceController();
    if (devices)
        devices->refreshDevices();
    StreamContext::stopDeviceTest();

    roomaccess::onDialogShown(this);
    takeRaisedLevel();
    const int result = DialogBase::exec();
    if (!roomaccess::mainWindow())
        return result;
    roomaccess::onDialogShown(nullptr);

    StreamContext::stopDeviceTest();
    // The controller may have gone with a class left meanwhile.
    if ((devices = QDeviceTestBase::deviceController()))
        devices->setDeviceTest(true);
    if (RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::soleInstance)
        checks->closeCurrentRemoteCheckDevice();
    return result;
}

void SetupDlg::loadQss(bool)
{
    setStyleSheet(QSSLoader::instance()->loadQss(kStyleSheet));
}

void SetupDlg::showEvent(QShowEvent *event)
{
    DialogBase::showEvent(event);
    loadQss();
    UiHelper::centerWindow(this, roomaccess::mainWindow());
    emit signal_updateUI();
}

void SetupDlg::slot_updateUI()
{
    if (m_videoButton)
        m_videoButton->click();
}

void SetupDlg::slot_close()
{
    close();
}

void SetupDlg::resizeEvent(QResizeEvent *event)
{
    DialogBase::resizeEvent(event);
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(rect(), kSetupDlgCornerRadius, kSetupDlgCornerRadius);
    painter.end();
    setMask(mask);
}

void SetupDlg::moveEvent(QMoveEvent *event)
{
    DialogBase::moveEvent(event);
    update();
}
