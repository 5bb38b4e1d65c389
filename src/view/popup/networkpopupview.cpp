#include "view/popup/networkpopupview.h"

#include "adapter/largeclasslinemanager.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/assistantclasscontroller.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "modules/performance/performancecenter.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/uisettings.h"
#include "view/common/windowshape.h"
#include "view/popup/anchoredpopup.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcNetworkPopup, "classdesk.view.networkpopup")

constexpr int kNetworkPopupViewWidth = 148;
constexpr int kNetworkPopupViewRowHeight = 22;
constexpr int kRowSpacing = 8;
constexpr int kNetworkPopupViewEdgeSpacing = 10;
constexpr int kSideSpacing = 15;
constexpr int kLineButtonWidth = 74;
constexpr int kNetworkPopupViewGapBelowAnchor = 17;
const QString kLineSelector = QStringLiteral("changeStreamService");
const QString kLastLargeClassLineKey = QStringLiteral("lastPlayCdnForLargeClass");

// The value rows in the order they show, whatever the order asked.
const char *const kRowKeys[] = {"upBitrate",
                                "upLostRate",
                                "upDelay",
                                "downBitrate",
                                "downLostRate",
                                "downDelay",
                                "upQuality",
                                "downQuality"};

QString networkPopupViewText(const QString &key)
{
    return UISettings::soleInstance()->getString(key);
}

bool networkPopupViewIsLargeClass(const ClientContext *context)
{
    return context && context->appMode == AppModeLargeClass;
}

bool userIs(const ClientContext *context, bool (User::*role)() const)
{
    return context && context->currentUser && (context->currentUser.data()->*role)();
}

// The service the assistant asked the teacher for, while it waits.
QString pendingRequest(const ClientContext *context)
{
    if (!userIs(context, &User::isAssistant))
        return QString();
    const auto *controller
            = qobject_cast<const AssistantClassController *>(context->classController);
    return controller ? controller->requestedStreamService : QString();
}

// The line in use: the engine of the class, or the playback line of a large
// class.
QString lineInUse(const ClientContext *context)
{
    if (!context)
        return QString();
    return networkPopupViewIsLargeClass(context) ? context->getLocalData(kLastLargeClassLineKey)
                                                 : context->streamService;
}

QLabel *rowLabel(QWidget *parent, const QSize &size, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(size);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color:white"));
    return label;
}

QWidget *createRow(QWidget *parent, const QString &key)
{
    auto *row = new QFrame(parent);
    row->setFixedSize(kNetworkPopupViewWidth, kNetworkPopupViewRowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(kSideSpacing);
    QLabel *caption = rowLabel(row, QSize(80, kNetworkPopupViewRowHeight), Qt::AlignLeft);
    caption->setText(networkPopupViewText(key));
    layout->addWidget(caption);
    QLabel *value = rowLabel(row, QSize(60, kNetworkPopupViewRowHeight), Qt::AlignRight);
    value->setObjectName(key);
    layout->addWidget(value);
    layout->addSpacing(kSideSpacing);
    return row;
}

// The integer of a record's key; -1 when it is missing or no number.
int levelOf(const QJsonObject &record, const QString &key)
{
    bool ok = false;
    const int level = record.value(key).toVariant().toString().toInt(&ok);
    return ok ? level : -1;
}

QString levelText(int level)
{
    switch (level) {
    case 1:
        return networkPopupViewText(QStringLiteral("network_excellent"));
    case 2:
        return networkPopupViewText(QStringLiteral("network_good"));
    case 3:
        return networkPopupViewText(QStringLiteral("network_poor"));
    case 4:
        return networkPopupViewText(QStringLiteral("network_bad"));
    default:
        return networkPopupViewText(QStringLiteral("network_unknown"));
    }
}

} // namespace

NetworkPopupView::NetworkPopupView(QWidget *parent)
    : DialogBase(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void NetworkPopupView::setup(const QString &streamId, const QStringList &items)
{
    m_streamId = streamId;
    m_items = items;
    AnchoredPopup::makeWindow(this, Qt::WindowStaysOnTopHint, true);
    setFixedSize(kNetworkPopupViewWidth, 40);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("networkPopupFrame"));
    frame->setGeometry(0, 0, kNetworkPopupViewWidth, 40);
    frame->setStyleSheet(QStringLiteral("QFrame{background-color:#454961; border-radius:6px}"));
    frame->setVisible(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(kNetworkPopupViewEdgeSpacing);

    int rows = 0;
    for (const char *name : kRowKeys) {
        const QString key = QLatin1String(name);
        // No engine supports anything.
        if (!items.contains(key) || !StreamContext::supportNetworkItem(key))
            continue;
        if (rows > 0)
            layout->addSpacing(kRowSpacing);
        layout->addWidget(createRow(frame, key));
        ++rows;
    }

    auto *separator = new QLabel(frame);
    separator->setFixedSize(kNetworkPopupViewWidth, 1);
    separator->setStyleSheet(QStringLiteral("background-color: rgba(255,255,255,0.06);"));
    layout->addWidget(separator, 0, Qt::AlignCenter);

    if (items.contains(kLineSelector)) {
        const ClientContext *context = ClientContext::clientContext;
        QStringList lines = context ? context->streamSdkOptionList : QStringList();
        QStringList names;
        qCInfo(lcNetworkPopup).noquote()
                << "NetworkPopupView::setup, network popup, lines=" + lines.join(QLatin1Char(','));
        if (networkPopupViewIsLargeClass(context) && !userIs(context, &User::isTeacher)
            && LargeClassLineManager::soleInstance) {
            const BackupLines &playback = LargeClassLineManager::soleInstance->backupLines;
            lines = playback.getLineSrcUrls();
            names = playback.getLineNames();
        }
        if (lines.size() >= 2) {
            if (rows > 0)
                layout->addSpacing(kRowSpacing);
            rows += createStreamServiceItem(layout, lines, names);
        }
    }

    layout->addSpacing(kNetworkPopupViewEdgeSpacing);
    const int height = 30 * rows + 12;
    setFixedHeight(height);
    frame->resize(frame->width(), height);
    // Clear corners without a compositing manager too.
    WindowShape::follow(this)->roundCorners(6, WindowShape::Corners::All);
    notifySubWindowCreate();
}

int NetworkPopupView::createStreamServiceItem(QVBoxLayout *layout,
                                              const QStringList &lines,
                                              const QStringList &names)
{
    const ClientContext *context = ClientContext::clientContext;
    QString current = lineInUse(context);
    const QString requested = pendingRequest(context);
    if (!networkPopupViewIsLargeClass(context) && !requested.isEmpty())
        current = requested;

    auto *block = new QFrame(layout->parentWidget());
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(kSideSpacing);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    row->addLayout(column);
    row->addSpacing(kSideSpacing);

    const int count = lines.size();
    for (int i = 1; i <= count; ++i) {
        // A line without a name of its own gets the main or backup label.
        QString label = names.value(i - 1);
        if (label.isEmpty()) {
            label = i == 1 ? networkPopupViewText(QStringLiteral("streamServiceMainline"))
                           : networkPopupViewText(QStringLiteral("streamServiceBackupline"))
                                     + QString::number(i - 1);
        }
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("channel_button_%1").arg(i));
        // The application's sheet gives every button of a dialog a white
        // card 30 px high; these are lines of text in a row 22 px high, and
        // as cards they overlapped and the last one was cut off.
        button->setStyleSheet(
                QStringLiteral("QPushButton:hover{color:#5fa2ee;}QPushButton{color:white;}"
                               "QPushButton{text-align:center;}QPushButton:checked{color:#5280FB;}"
                               "QPushButton{border:none;background:transparent;padding:0px;"
                               "min-height:%1px;}")
                        .arg(kNetworkPopupViewRowHeight));
        button->setText(label);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        // As wide as its label needs (the system's font may be wider than
        // the one the row was drawn for), within the popup's side spacing.
        button->setFixedSize(qBound(kLineButtonWidth,
                                    button->sizeHint().width(),
                                    kNetworkPopupViewWidth - 2 * kSideSpacing),
                             kNetworkPopupViewRowHeight);
        column->addWidget(button);
        connect(button, &QPushButton::clicked, this, &NetworkPopupView::onChangeStreamService);
        button->setChecked(lines.at(i - 1) == current);
        m_lines.append(qMakePair(lines.at(i - 1), label));
    }
    block->setFixedSize(kNetworkPopupViewWidth, kNetworkPopupViewRowHeight * (count + 1));
    layout->addWidget(block);
    return count + 1;
}

void NetworkPopupView::show(const QWidget *anchor)
{
    if (!anchor)
        return;
    AnchoredPopup::placeCentredBelow(this, anchor, kNetworkPopupViewGapBelowAnchor);
    updateItemValues(StreamContext::getUpStreamQos(m_streamId));
    updateItemValues(StreamContext::getDownStreamQos(m_streamId));
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_streamQosUpdated,
            this,
            &NetworkPopupView::onStreamQosUpdated,
            Qt::UniqueConnection);
    DialogBase::show();
}

QList<const QPushButton *> NetworkPopupView::lineButtons() const
{
    QList<const QPushButton *> buttons;
    for (int i = 1; i <= m_lines.size(); ++i)
        buttons.append(findChild<QPushButton *>(QStringLiteral("channel_button_%1").arg(i)));
    return buttons;
}

void NetworkPopupView::updateCurrentIndex(int index)
{
    for (int i = 1; i <= m_lines.size(); ++i) {
        auto *button = findChild<QPushButton *>(QStringLiteral("channel_button_%1").arg(i));
        if (button)
            button->setChecked(i == index + 1);
    }
}

void NetworkPopupView::onStreamQosUpdated(QString streamUrl, QString qosJson)
{
    // A large class plays the stream under addresses that carry its id.
    const bool applies = networkPopupViewIsLargeClass(ClientContext::clientContext)
                                 ? streamUrl.contains(m_streamId)
                                 : m_streamId.startsWith(streamUrl);
    if (applies)
        updateItemValues(qosJson);
}

void NetworkPopupView::updateItemValues(const QString &qosJson)
{
    if (qosJson.isEmpty())
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(qosJson.toUtf8(), &error);
    if (!document.isObject()) {
        qCWarning(lcNetworkPopup).noquote()
                << "NetworkPopupView: a quality record that is no JSON object:"
                << error.errorString();
        return;
    }
    const QJsonObject record = document.object();
    for (const QString &key : {QStringLiteral("upQuality"), QStringLiteral("downQuality")}) {
        const int level = levelOf(record, key);
        if (level >= 0)
            updateStreamQuality(key, level);
    }
    static const QPair<const char *, const char *> kValues[] = {{"upBitrate", "kbs"},
                                                                {"downBitrate", "kbs"},
                                                                {"upLostRate", "%"},
                                                                {"downLostRate", "%"},
                                                                {"upDelay", "ms"},
                                                                {"downDelay", "ms"}};
    for (const auto &[key, unit] : kValues) {
        const QString name = QLatin1String(key);
        updateItemValue(name, record.value(name).toVariant().toString(), QLatin1String(unit));
    }
}

void NetworkPopupView::updateItemValue(const QString &key,
                                       const QString &value,
                                       const QString &unit)
{
    if (value.isEmpty())
        return;
    if (auto *label = findChild<QLabel *>(key))
        label->setText(value + unit);
}

void NetworkPopupView::updateStreamQuality(const QString &key, int level)
{
    if (level > 0)
        emit PerformanceCenter::instance()->signal_networkQuality(NetworkQuality(level - 1));
    if (auto *label = findChild<QLabel *>(key))
        label->setText(levelText(level));
}

void NetworkPopupView::onChangeStreamService()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!pendingRequest(context).isEmpty()) {
        makeToast(ToastTip_Auto, QStringLiteral("waitTeacherToChangeStreamService"), 3000);
        return;
    }
    const auto *button = qobject_cast<const QPushButton *>(sender());
    if (!button)
        return;
    // The button's own line: two lines may carry the same name.
    const int index = lineButtons().indexOf(button);
    const QString target = index >= 0 ? m_lines.at(index).first : QString();
    const QString current = lineInUse(context);
    if (target == current) {
        close();
        return;
    }

    if (!userIs(context, &User::isAssistant)) {
        if (!networkPopupViewIsLargeClass(context)) {
            const QString prompt = networkPopupViewText(QStringLiteral("changeStreamSdkPrompt"));
            QPointer<NetworkPopupView> self(this);
            m_confirming = true;
            hide();
            const bool accepted = popInquiryDlg(prompt, QString(), nullptr);
            if (!self)
                return;
            m_confirming = false;
            if (!accepted) {
                close();
                return;
            }
        }
        ReportKeyInfoWithParas(QStringLiteral("common"),
                               QStringLiteral("47"),
                               QStringLiteral("change_sdk"),
                               {{QStringLiteral("from"), current}, {QStringLiteral("to"), target}},
                               0,
                               QStringLiteral("change_sdk"),
                               QString());
        QMap<QString, QString> properties{{QStringLiteral("sdk"), target}};
        MetricpostManager::instance()->metricpost(QStringLiteral("PC_SwitchSDK_Click"), properties);
    }

    // The boards hear of it once the pop-up is gone.
    NotificationCenter *hub = NotificationCenter::instance();
    QTimer::singleShot(1, hub, [hub, current, target] {
        emit hub->signal_changeStreamService(current, target);
    });
    close();
}

bool NetworkPopupView::event(QEvent *event)
{
    // The confirmation takes the activation while the pop-up waits hidden.
    if (!m_confirming && AnchoredPopup::closeOnDeactivation(this, event))
        return true;
    return DialogBase::event(event);
}
