#include "devicetestresultstateview.h"

#include "clientcontext.h"
#include "model/user.h"
#include "stepdevicetestdialog.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"
#include "view/common/uisettings.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QVBoxLayout *mainLayoutOf(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(60, 30, 60, 30);
    layout->setSpacing(0);
    return layout;
}

bool devicetestresultstateviewIsTeacher()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser && context->currentUser->isTeacher();
}

struct ExceptionLook
{
    QString icon;
    QString presentKey;
    QString missingKey;
    QString word;
};

ExceptionLook exceptionLookOf(StreamDeviceType type)
{
    switch (type) {
    case StreamDeviceType_Camera:
        return {QStringLiteral("image:url(':/icon/images/icon_camera_exception_large_hint');"),
                QStringLiteral("cameraExceptionNegativeEffectHint"),
                QStringLiteral("cameraNotFoundNegativeEffectHint"),
                QStringLiteral("camera")};
    case StreamDeviceType_Microphone:
        return {QStringLiteral("image:url(':/icon/images/icon_mic_exception_large_hint');"),
                QStringLiteral("micExceptionNegativeEffectHint"),
                QStringLiteral("micNotFoundNegativeEffectHint"),
                QStringLiteral("mic")};
    default:
        return {QStringLiteral("image:url(':/icon/images/icon_speaker_exception_large_hint');"),
                QStringLiteral("speakerExceptionNegativeEffectHint"),
                QStringLiteral("speakerNotFoundNegativeEffectHint"),
                QStringLiteral("speaker")};
    }
}

const QString kOkPicture = QStringLiteral("image: url(':/icon/images/icon_device_ok_hover');");
const QString kExceptionPicture
        = QStringLiteral("image: url(':/icon/images/icon_device_exception_hover');");

} // namespace

// ---- DeviceTestExceptionStateView ----

DeviceTestExceptionStateView::DeviceTestExceptionStateView(StepDeviceTestDialog *dialog,
                                                           StreamDeviceType type)
    : DeviceTestStateView(dialog)
    , m_type(type)
{}

QString DeviceTestExceptionStateView::solutionFilePath(StreamDeviceType type)
{
    const ClientContext *context = ClientContext::clientContext;
    const QString language = context ? context->getLanguage() : QString();
    return StandardPath::getResourcePath()
           + QStringLiteral("/res/%1_solutions_%2.txt").arg(exceptionLookOf(type).word, language);
}

QStringList DeviceTestExceptionStateView::readSolutions(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes).split(QStringLiteral("*\n"), Qt::SkipEmptyParts);
}

bool DeviceTestExceptionStateView::hasDevices() const
{
    return !DeviceTestDevices::ids(devices(), m_type).isEmpty();
}

void DeviceTestExceptionStateView::setupCoreView()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(60, 30, 60, 30);
    layout->setSpacing(0);
    m_hintIcon = new QLabel(this);
    m_hintIcon->setFixedSize(80, 80);
    layout->addWidget(m_hintIcon, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addSpacing(20);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    layout->addLayout(column);
    m_negativeEffectLabel = new QLabel(this);
    m_negativeEffectLabel->setObjectName(QStringLiteral("deviceNegativeEffectLabel"));
    m_negativeEffectLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_negativeEffectLabel->setFixedHeight(20);
    column->addWidget(m_negativeEffectLabel);
    column->addSpacing(12);

    auto *title = new QLabel(uiText(QStringLiteral("solutionListTitle")), this);
    title->setObjectName(QStringLiteral("solutionListTitleLabel"));
    title->setFixedHeight(16);
    column->addWidget(title);
    column->addSpacing(12);

    m_solutionList = new QListWidget(this);
    m_solutionList->setObjectName(QStringLiteral("deviceExceptionSolutionList"));
    m_solutionList->setFixedHeight(150);
    m_solutionList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_solutionList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_solutionList->setStyleSheet(
            loadStyleSheet(QStringLiteral(":/qss/scripts/widgetlist_vscrollbar.qss")));
    column->addWidget(m_solutionList);
    column->addSpacing(12);

    auto *helpRow = new QHBoxLayout;
    helpRow->setContentsMargins(0, 0, 0, 0);
    helpRow->setSpacing(0);
    for (const QString &hint :
         {uiText(QStringLiteral("deviceHelpHint")) + uiText(QStringLiteral("help")),
          uiText(QStringLiteral("deviceHelpHint2"))}) {
        auto *label = new QLabel(hint, this);
        label->setObjectName(QStringLiteral("deviceHelpHintLabel"));
        label->setFixedHeight(16);
        helpRow->addWidget(label, 0, Qt::AlignVCenter);
    }
    helpRow->addStretch();
    column->addLayout(helpRow);
    column->addStretch();

    const ExceptionLook look = exceptionLookOf(m_type);
    m_hintIcon->setStyleSheet(look.icon);
    if (hasDevices()) {
        m_negativeEffectLabel->setText(uiText(look.presentKey));
    } else {
        m_negativeEffectLabel->setText(uiText(look.missingKey));
        if (DeviceController *controller = devices())
            DeviceTestDevices::listenToDeviceEvents(
                    controller, this, &DeviceTestExceptionStateView::onDeviceStateChanged);
    }
    m_solutionList->addItems(readSolutions(solutionFilePath(m_type)));
}

QString DeviceTestExceptionStateView::negativeEffectText() const
{
    return m_negativeEffectLabel->text();
}

QStringList DeviceTestExceptionStateView::solutions() const
{
    QStringList lines;
    for (int i = 0; i < m_solutionList->count(); ++i)
        lines.append(m_solutionList->item(i)->text());
    return lines;
}

void DeviceTestExceptionStateView::onDeviceStateChanged(StreamDeviceType type,
                                                        const QString &,
                                                        StreamDeviceWorkingState state)
{
    const bool activeChanged
            = type == StreamDeviceType_None && state == StreamDeviceWorkingState_ListChanged;
    if (type != m_type && !activeChanged)
        return;
    if (hasDevices())
        dialog()->onDeviceAdded(m_type, DeviceTestDevices::currentId(devices(), m_type));
}

// ---- DeviceTestMutedStateView ----

DeviceTestMutedStateView::DeviceTestMutedStateView(StepDeviceTestDialog *dialog)
    : DeviceTestStateView(dialog)
{}

void DeviceTestMutedStateView::setupCoreView()
{
    QVBoxLayout *layout = mainLayoutOf(this);
    auto *icon = new QLabel(this);
    icon->setFixedSize(90, 90);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    m_hintLabel = new QLabel(this);
    m_hintLabel->setObjectName(QStringLiteral("deviceMutedHintLabel"));
    m_hintLabel->setFixedHeight(18);
    m_hintLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_hintLabel, 0, Qt::AlignHCenter);
    const bool teacher = devicetestresultstateviewIsTeacher();
    if (teacher || isRemoteMode()) {
        layout->addSpacing(20);
        auto *button = new QPushButton(uiText(QStringLiteral("unmuteTestDevice")), this);
        button->setObjectName(QStringLiteral("unmuteDeviceButton"));
        button->setFixedSize(100, 40);
        connect(button, &QPushButton::clicked, this, &DeviceTestMutedStateView::unmuteDevice);
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch();

    // The texts follow the local user's role, also in a remote check.
    if (currentDevice() == StreamDeviceType_Microphone) {
        icon->setStyleSheet(
                QStringLiteral("image: url(':/icon/images/icon_mic_muted_large_hint');"));
        const DeviceController *controller = devices();
        const QString key = teacher ? QStringLiteral("mic_is_muted")
                            : controller && controller->isMicrophoneEnabled()
                                    ? QStringLiteral("mic_is_muted_student")
                                    : QStringLiteral("mic_is_disabled_student");
        m_hintLabel->setText(uiText(key));
    } else if (currentDevice() == StreamDeviceType_Camera) {
        icon->setStyleSheet(
                QStringLiteral("image: url(':/icon/images/icon_camera_muted_large_hint');"));
        m_hintLabel->setText(uiText(teacher ? QStringLiteral("camera_is_muted")
                                            : QStringLiteral("camera_is_muted_student")));
    }
}

QString DeviceTestMutedStateView::hintText() const
{
    return m_hintLabel->text();
}

void DeviceTestMutedStateView::unmuteDevice()
{
    dialog()->unmuteCurrentDeviceToTest();
}

// ---- DeviceTestSimpleOkStateView ----

DeviceTestSimpleOkStateView::DeviceTestSimpleOkStateView(StepDeviceTestDialog *dialog)
    : DeviceTestStateView(dialog)
{}

void DeviceTestSimpleOkStateView::setupCoreView()
{
    QVBoxLayout *layout = mainLayoutOf(this);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setFixedSize(80, 80);
    layout->addWidget(m_iconLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    m_textLabel = new QLabel(this);
    m_textLabel->setFixedHeight(18);
    m_textLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_textLabel, 0, Qt::AlignHCenter);
    layout->addStretch();

    QString picture;
    QString key;
    switch (currentDevice()) {
    case StreamDeviceType_Camera:
        picture = QStringLiteral("icon_camera_ok_large_hint");
        key = QStringLiteral("camera_is_ok");
        break;
    case StreamDeviceType_Microphone:
        picture = QStringLiteral("icon_mic_ok_large_hint");
        key = QStringLiteral("mic_is_ok");
        break;
    case StreamDeviceType_Speaker:
        picture = QStringLiteral("icon_speaker_ok_large_hint");
        key = QStringLiteral("speaker_is_ok");
        break;
    default:
        return;
    }
    m_iconLabel->setStyleSheet(QStringLiteral("image: url(':/icon/images/%1');").arg(picture));
    m_textLabel->setText(uiText(key));
}

QString DeviceTestSimpleOkStateView::text() const
{
    return m_textLabel->text();
}

// ---- DeviceTestFinishedStateView ----

DeviceTestFinishedStateView::DeviceTestFinishedStateView(StepDeviceTestDialog *dialog)
    : DeviceTestStateView(dialog)
{}

QString DeviceTestFinishedStateView::mapDeviceTestResultStringKey(int result)
{
    switch (result) {
    case DeviceController::DeviceTestResult_Works:
        return QStringLiteral("device_is_ok");
    case DeviceController::DeviceTestResult_Fault:
        return QStringLiteral("device_is_exceptional");
    case DeviceController::DeviceTestResult_Changed:
        return QStringLiteral("device_is_changed");
    case DeviceController::DeviceTestResult_NotFound:
        return QStringLiteral("device_not_found");
    default:
        return QString();
    }
}

DeviceTestFinishedStateView::StateSummaryView
DeviceTestFinishedStateView::createDeviceStateSummaryView()
{
    StateSummaryView row;
    row.iconLabel = new QLabel(this);
    row.iconLabel->setFixedSize(36, 36);
    row.nameLabel = new QLabel(this);
    row.nameLabel->setObjectName(QStringLiteral("deviceTestFinished_nameLabel"));
    row.nameLabel->setFixedSize(100, 16);
    row.nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row.stateLabel = new QLabel(this);
    row.stateLabel->setObjectName(QStringLiteral("deviceTestFinished_stateLabel"));
    row.stateLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row.stateLabel->setFixedHeight(16);
    row.stateLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(row.iconLabel, 0, Qt::AlignVCenter);
    layout->addSpacing(10);
    layout->addWidget(row.nameLabel);
    layout->addSpacing(5);
    layout->addWidget(row.stateLabel);
    row.layout = layout;
    return row;
}

bool DeviceTestFinishedStateView::summarize(const StateSummaryView &row,
                                            const QString &nameKey,
                                            int result,
                                            bool muted)
{
    const bool works = result == DeviceController::DeviceTestResult_Works;
    row.nameLabel->setText(uiText(nameKey));
    row.iconLabel->setStyleSheet(works && !muted ? kOkPicture : kExceptionPicture);
    row.stateLabel->setText(muted ? uiText(QStringLiteral("device_is_muted"))
                                  : uiText(mapDeviceTestResultStringKey(result)));
    return !works && !muted;
}

void DeviceTestFinishedStateView::setupCoreView()
{
    QVBoxLayout *layout = mainLayoutOf(this);
    auto *title = new QLabel(uiText(QStringLiteral("deviceTestFinished")), this);
    title->setObjectName(QStringLiteral("deviceTestFinishedLabel"));
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title->setFixedHeight(16);
    layout->addWidget(title);
    layout->addSpacing(30);

    const DeviceController *controller = devices();
    const QStringList items = controller ? controller->getTestItems() : QStringList();
    bool retest = false;
    if (items.contains(QStringLiteral("speaker"))) {
        StateSummaryView row = createDeviceStateSummaryView();
        retest |= summarize(row, QStringLiteral("speaker"), dialog()->speakerResult(), false);
        layout->addLayout(row.layout);
    }
    if (items.contains(QStringLiteral("microphone"))) {
        if (items.contains(QStringLiteral("speaker")))
            layout->addSpacing(20);
        StateSummaryView row = createDeviceStateSummaryView();
        const bool muted
                = DeviceTestDevices::isAudioMuted(controller) || !controller->isMicrophoneEnabled();
        retest |= summarize(row, QStringLiteral("microphone"), dialog()->microphoneResult(), muted);
        layout->addLayout(row.layout);
    }
    if (items.contains(QStringLiteral("camera"))) {
        if (items.size() > 1)
            layout->addSpacing(20);
        StateSummaryView row = createDeviceStateSummaryView();
        const bool muted
                = DeviceTestDevices::isVideoMuted(controller) || !controller->isCameraEnabled();
        retest |= summarize(row, QStringLiteral("camera"), dialog()->cameraResult(), muted);
        layout->addLayout(row.layout);
    }
    if (retest) {
        layout->addSpacing(30);
        auto *prompt = new QLabel(uiText(QStringLiteral("deviceRetestPrompt")), this);
        prompt->setObjectName(QStringLiteral("deviceRetestPromptLabel"));
        prompt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        prompt->setFixedHeight(18);
        layout->addWidget(prompt);
    }
    layout->addStretch();
}
