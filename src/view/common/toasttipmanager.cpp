#include "toasttipmanager.h"

#include "model/classentry.h"
#include "notificationcenter.h"
#include "uisettings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

Q_LOGGING_CATEGORY(lcToast, "classdesk.view.toast")

namespace {

// Below the class room's 44 px header bar.
const int kStackTop = 52;
const int kMaxWidth = 560;
const int kSideMargin = 24;

const char kToastStyle[]
        = "#toastTip {background-color: rgba(32, 34, 46, 235); border-radius: 18px;}"
          "#toastTipText {color: #FFFFFF; font-size: 14px; background: transparent;}"
          "#toastTipButton {color: #FFFFFF; font-size: 13px; background-color: #5280FB; border: "
          "none;"
          " border-radius: 13px; padding: 0 14px; min-height: 26px;}"
          "#toastTipButton:hover {background-color: #6D95FF;}"
          "#toastTipButton:pressed {background-color: #466DD6;}";

} // namespace

/*
 * One toast bar: the text, and the button of its action when it has one.
 */
class ToastTip : public QFrame
{
public:
    ToastTip(QWidget *host, const QString &text, ManualToastAction *action)
        : QFrame(host)
        , m_label(new QLabel(text, this))
    {
        setObjectName(QStringLiteral("toastTip"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QString::fromLatin1(kToastStyle));
        m_label->setObjectName(QStringLiteral("toastTipText"));
        // Texts may come from the server or other clients: never markup.
        m_label->setTextFormat(Qt::PlainText);
        m_label->setWordWrap(true);
        m_label->setAlignment(Qt::AlignCenter);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(20, 5, action ? 6 : 20, 5);
        layout->setSpacing(16);
        layout->addWidget(m_label, 1);
        if (action) {
            m_button = new QPushButton(action->buttonText(), this);
            m_button->setObjectName(QStringLiteral("toastTipButton"));
            m_button->setCursor(Qt::PointingHandCursor);
            m_button->setFocusPolicy(Qt::NoFocus);
            layout->addWidget(m_button, 0, Qt::AlignVCenter);
            QObject::connect(m_button, &QPushButton::clicked, action, [action] {
                emit action->signal_doAction(action);
            });
        }
    }

    QString text() const { return m_label->text(); }
    void setText(const QString &text) { m_label->setText(text); }

    // One line as wide as the text needs, wrapped only past maxWidth.
    void fitInto(int maxWidth)
    {
        ensurePolished();
        m_label->ensurePolished();
        const QMargins margins = layout()->contentsMargins();
        int besideText = margins.left() + margins.right();
        if (m_button)
            besideText += m_button->sizeHint().width() + layout()->spacing();
        const int textWidth = m_label->fontMetrics().horizontalAdvance(m_label->text()) + 2;
        m_label->setFixedWidth(qMax(1, qMin(textWidth, maxWidth - besideText)));
        setMinimumHeight(Constants::connectTipHeight);
        adjustSize();
    }

private:
    QLabel *m_label;
    QPushButton *m_button = nullptr;
};

ManualToastAction::ManualToastAction(const QString &name,
                                     const QString &buttonText,
                                     QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_buttonText(buttonText)
{}

ToastTipManager::ToastTipManager()
    : SafeSingleton(true)
{
    // Toasts asked for by the parts below the views.
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_showAutoToast,
            this,
            [this](const QString &textOrKey, int ms) {
                makeToast(ToastTip_Auto, textOrKey, ms, nullptr);
            });
}

ToastTipManager::~ToastTipManager() = default;

void ToastTipManager::init(QWidget *mainWindow)
{
    m_mainWindow = mainWindow;
}

void ToastTipManager::uninit()
{
    closeAllToasts();
    m_mainWindow.clear();
}

int ToastTipManager::makeToast(EToastTipType type,
                               const QString &textOrKey,
                               int ms,
                               ManualToastAction *action)
{
    return makeToast(m_mainWindow, type, textOrKey, ms, action);
}

int ToastTipManager::makeToast(QWidget *parent,
                               EToastTipType type,
                               const QString &textOrKey,
                               int ms,
                               ManualToastAction *action)
{
    if (!isInitialized() || !parent) {
        qCDebug(lcToast) << "toast not shown, no window for it:" << textOrKey;
        return 0;
    }
    if (action) {
        for (const Toast &toast : qAsConst(m_toasts)) {
            if (toast.action == action)
                return 0;
        }
    }
    const QString text = UISettings::soleInstance()->textOrKey(textOrKey);
    if (const Toast *same = findShownText(text))
        closeTip(same->id);

    const int id = ++m_lastId;
    auto *widget = new ToastTip(parent, text, type == ToastTip_Auto ? nullptr : action);
    m_toasts.append({id, type, widget, action});
    // A toast that goes with its window is forgotten with it.
    connect(widget, &QObject::destroyed, this, [this, id] { forget(id); });
    parent->removeEventFilter(this);
    parent->installEventFilter(this);
    if (type == ToastTip_Auto)
        QTimer::singleShot(qMax(ms, 0), widget, [this, id] { closeTip(id); });
    widget->show();
    widget->raise();
    relayout(parent);
    qCDebug(lcToast) << "toast" << id << "type" << type << ":" << text;
    return id;
}

void ToastTipManager::closeTip(int id)
{
    Toast *toast = findToast(id);
    if (!toast)
        return;
    QPointer<ToastTip> widget = toast->widget;
    forget(id);
    if (widget) {
        QWidget *host = widget->parentWidget();
        widget->hide();
        widget->deleteLater();
        relayout(host);
    }
}

void ToastTipManager::updateToastText(int id, const QString &textOrKey)
{
    Toast *toast = findToast(id);
    if (!toast || !toast->widget)
        return;
    toast->widget->setText(UISettings::soleInstance()->textOrKey(textOrKey));
    relayout(toast->widget->parentWidget());
}

bool ToastTipManager::isToastHasDisplay(const QString &textOrKey) const
{
    return findShownText(UISettings::soleInstance()->textOrKey(textOrKey)) != nullptr;
}

void ToastTipManager::closeAllToasts()
{
    const QList<int> ids = shownToastIds();
    for (int id : ids)
        closeTip(id);
}

void ToastTipManager::raiseManualToasts()
{
    for (const Toast &toast : qAsConst(m_toasts)) {
        if (toast.type != ToastTip_Auto && toast.widget)
            toast.widget->raise();
    }
}

void ToastTipManager::updatePaddingLeft(int delta)
{
    m_paddingLeft += delta;
    QList<QWidget *> hosts;
    for (const Toast &toast : qAsConst(m_toasts)) {
        if (toast.widget && !hosts.contains(toast.widget->parentWidget()))
            hosts.append(toast.widget->parentWidget());
    }
    for (QWidget *host : qAsConst(hosts))
        relayout(host);
}

ManualToastAction *ToastTipManager::findManualToastActionByName(const QString &name) const
{
    return m_actions.value(name);
}

ManualToastAction *ToastTipManager::createManualToastAction(const QString &name,
                                                            const QString &buttonText)
{
    if (ManualToastAction *existing = m_actions.value(name))
        return existing;
    auto *action = new ManualToastAction(name, buttonText, this);
    m_actions.insert(name, action);
    return action;
}

void ToastTipManager::closeManualToastActionByName(const QString &name)
{
    const ManualToastAction *action = m_actions.value(name);
    if (!action)
        return;
    for (const Toast &toast : qAsConst(m_toasts)) {
        if (toast.action == action) {
            closeTip(toast.id);
            return;
        }
    }
}

QList<int> ToastTipManager::shownToastIds() const
{
    QList<int> ids;
    for (const Toast &toast : m_toasts)
        ids.append(toast.id);
    return ids;
}

QWidget *ToastTipManager::toastWidget(int id) const
{
    for (const Toast &toast : m_toasts) {
        if (toast.id == id)
            return toast.widget;
    }
    return nullptr;
}

bool ToastTipManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        relayout(qobject_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

void ToastTipManager::forget(int id)
{
    for (int i = 0; i < m_toasts.size(); ++i) {
        if (m_toasts.at(i).id == id) {
            m_toasts.removeAt(i);
            return;
        }
    }
}

void ToastTipManager::relayout(QWidget *host)
{
    if (!host)
        return;
    const int left = qBound(0, m_paddingLeft, host->width());
    const int room = host->width() - left;
    const int maxWidth = qMax(Constants::connectTipHeight, qMin(kMaxWidth, room - 2 * kSideMargin));
    int y = kStackTop;
    for (const Toast &toast : qAsConst(m_toasts)) {
        ToastTip *widget = toast.widget;
        if (!widget || widget->parentWidget() != host)
            continue;
        widget->fitInto(maxWidth);
        widget->move(left + (room - widget->width()) / 2, y);
        y += widget->height() + Constants::toastTipSpan;
    }
}

ToastTipManager::Toast *ToastTipManager::findToast(int id)
{
    for (Toast &toast : m_toasts) {
        if (toast.id == id)
            return &toast;
    }
    return nullptr;
}

const ToastTipManager::Toast *ToastTipManager::findShownText(const QString &text) const
{
    for (const Toast &toast : m_toasts) {
        if (toast.widget && toast.widget->text() == text)
            return &toast;
    }
    return nullptr;
}
