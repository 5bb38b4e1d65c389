#include "confirmdialog.h"

#include "backgrounddialog.h"

#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcConfirmDialog, "classdesk.view.confirmdialog")

namespace {

const int kShadowMargin = BackgroundDialog::shadowMargin;
const int kCardWidth = 400;
const int kCardPadding = 32;
const int kCardMinimumHeight = 176;

const char kStyle[]
        = "#confirmDialogText {color: #262626; font-size: 15px; background: transparent;}"
          "#confirmDialogHint {color: #8C8C8C; font-size: 13px; background: transparent;}"
          "QPushButton {min-width: 104px; min-height: 34px; border-radius: 17px; font-size: 14px;"
          " padding: 0 16px;}"
          "QPushButton[primary=\"true\"] {color: #FFFFFF; background-color: #5280FB; border: none;}"
          "QPushButton[primary=\"true\"]:hover {background-color: #6D95FF;}"
          "QPushButton[primary=\"true\"]:pressed {background-color: #466DD6;}"
          "QPushButton[primary=\"false\"] {color: #595959; background-color: #FFFFFF;"
          " border: 1px solid #D9D9D9;}"
          "QPushButton[primary=\"false\"]:hover {color: #5280FB; border-color: #5280FB;}"
          "QPushButton[primary=\"false\"]:pressed {color: #466DD6; border-color: #466DD6;}";

QString tableText(const QString &key, const char *fallback)
{
    const QString text = UISettings::soleInstance()->getString(key);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// A countdown text: %1 takes the seconds left; a text without it stays as it is.
QString withSeconds(const QString &text, int seconds)
{
    return text.contains(QLatin1String("%1")) ? text.arg(seconds) : text;
}

} // namespace

bool ConfirmDialog::mbPossibleQuit = false;

ConfirmDialog::ConfirmDialog(QWidget *parent,
                             E_ConfirmDlgType type,
                             bool modal,
                             const QStringList &buttonTexts,
                             const QStringList &hintTexts)
    : DialogBase(parent)
    , m_modal(modal)
    , m_shadow(BackgroundDialog::cardImage())
{
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);
    setWindowTitle(UISettings::soleInstance()->getString(QStringLiteral("maintitle")));
    setStyleSheet(QString::fromLatin1(kStyle));
    setFixedWidth(kCardWidth + 2 * kShadowMargin);
    setMinimumHeight(kCardMinimumHeight + 2 * kShadowMargin);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kShadowMargin + kCardPadding,
                               kShadowMargin + kCardPadding,
                               kShadowMargin + kCardPadding,
                               kShadowMargin + 28);
    layout->setSpacing(8);
    layout->addStretch(1);
    m_textLabel = addTextLabel(QStringLiteral("confirmDialogText"), QString());
    layout->addWidget(m_textLabel);
    for (const QString &hint : hintTexts) {
        if (!hint.isEmpty())
            layout->addWidget(addTextLabel(QStringLiteral("confirmDialogHint"), hint));
    }
    layout->addStretch(1);
    layout->addSpacing(20);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setSpacing(16);
    layout->addLayout(m_buttonRow);
    m_buttonRow->addStretch(1);
    for (int i = 0; i < buttonTexts.size(); ++i) {
        const QString &text = buttonTexts.at(i);
        m_buttonRow->addWidget(addButton(text, text, FirstExtraButton + i, false));
    }
    m_cancelButton = addButton(QStringLiteral("cancelButton"),
                               tableText(QStringLiteral("cancel"), "Cancel"),
                               CancelButton,
                               false);
    m_cancelButton->setVisible(type != ConfirmDlg_Tip);
    m_buttonRow->addWidget(m_cancelButton);
    m_okButton = addButton(
            QStringLiteral("okButton"), tableText(QStringLiteral("ok"), "OK"), OkButton, true);
    m_okButton->setDefault(true);
    m_buttonRow->addWidget(m_okButton);
    m_buttonRow->addStretch(1);
}

QLabel *ConfirmDialog::addTextLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

ConfirmDialog *ConfirmDialog::createInst(QWidget *parent,
                                         E_ConfirmDlgType type,
                                         bool modal,
                                         const QStringList &buttonTexts,
                                         const QStringList &hintTexts)
{
    return new ConfirmDialog(parent, type, modal, buttonTexts, hintTexts);
}

QPushButton *
ConfirmDialog::addButton(const QString &name, const QString &text, int code, bool primary)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setProperty("primary", primary);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    const QString chosenName = code == OkButton       ? QStringLiteral("ok")
                               : code == CancelButton ? QStringLiteral("cancel")
                                                      : name;
    connect(button, &QPushButton::clicked, this, [this, code, chosenName] {
        choose(code, chosenName);
    });
    return button;
}

void ConfirmDialog::setText(const QString &text)
{
    m_textLabel->setText(text);
}

QString ConfirmDialog::text() const
{
    return m_textLabel->text();
}

void ConfirmDialog::setOkText(const QString &text)
{
    m_okButton->setText(text);
}

void ConfirmDialog::setCancelText(const QString &text)
{
    m_cancelButton->setText(text);
}

void ConfirmDialog::setOKButtonVisible(bool visible)
{
    m_okButton->setVisible(visible);
}

void ConfirmDialog::setCancelButtonVisible(bool visible)
{
    m_cancelButton->setVisible(visible);
}

void ConfirmDialog::setCallback(ResultCallback callback, void *userData)
{
    m_callback = std::move(callback);
    m_callbackData = userData;
}

bool ConfirmDialog::selectButton(const QString &name) const
{
    return m_chosen != NoButton && m_chosenName == name;
}

void ConfirmDialog::clickOk()
{
    choose(OkButton, QStringLiteral("ok"));
}

void ConfirmDialog::choose(int code, const QString &name)
{
    m_chosen = code;
    m_chosenName = name;
    if (code == OkButton)
        accept();
    else if (code == CancelButton)
        reject();
    else
        done(code);
}

int ConfirmDialog::exec()
{
    if (mbPossibleQuit) {
        qCDebug(lcConfirmDialog) << "ConfirmDialog::exec: the program may be quitting";
        return 0;
    }
    QPointer<QWidget> mainWindow = roomaccess::mainWindow();
    if (!mainWindow || roomaccess::shownDialog()) {
        qCDebug(lcConfirmDialog) << "ConfirmDialog::exec: no main window or a dialog is shown";
        return 0;
    }
    m_chosen = NoButton;
    m_chosenName.clear();
    fitToContents();
    UiHelper::centerWindow(this, parentWidget());

    roomaccess::onDialogShown(this);
    takeRaisedLevel();
    QPointer<ConfirmDialog> self(this);
    const int result = m_modal ? DialogBase::exec() : runInOwnLoop();
    // Released before the callback, so that the callback may show a dialog.
    if (mainWindow && (!roomaccess::shownDialog() || roomaccess::shownDialog() == self))
        roomaccess::onDialogShown(nullptr);
    if (!self)
        return 0;
    if (m_callback)
        m_callback(this, m_chosen, m_callbackData);
    return result;
}

void ConfirmDialog::fitToContents()
{
    ensurePolished();
    const int rowWidth = m_buttonRow->sizeHint().width();
    const int width = qMax(kCardWidth, rowWidth + 2 * kCardPadding) + 2 * kShadowMargin;
    setFixedWidth(width);
    // The height for the card's own width: adjustSize() takes the height for
    // the size hint's width, where a wrapped label reckons with a line of
    // some 80 characters, so a long text got too few lines' height and its
    // last lines were cut off.
    resize(width, qMax(minimumHeight(), layout()->totalHeightForWidth(width)));
}

int ConfirmDialog::runInOwnLoop()
{
    show();
    raise();
    activateWindow();

    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    QPointer<ConfirmDialog> self(this);
    m_ownLoop = &loop;
    announceModalRun();
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return 0;
    m_ownLoop = nullptr;
    return result();
}

void ConfirmDialog::setAutoExit(int seconds)
{
    startCountdown(seconds);
}

void ConfirmDialog::setCountdownInterval(int ms)
{
    if (!m_countdown) {
        m_countdown = new QTimer(this);
        connect(m_countdown, &QTimer::timeout, this, [this] { onCountdownTick(); });
    }
    m_countdown->setInterval(ms);
}

void ConfirmDialog::startCountdown(int seconds)
{
    m_remainingSeconds = seconds;
    if (!m_countdown)
        setCountdownInterval(1000);
    m_countdown->start();
}

void ConfirmDialog::slot_onTimerAutoExit()
{
    if (m_remainingSeconds <= 0) {
        close();
        return;
    }
    --m_remainingSeconds;
    const QString text
            = UISettings::soleInstance()->getString(QStringLiteral("largeclassStudentSignInDlg"));
    setText(withSeconds(text, m_remainingSeconds));
}

void ConfirmDialog::hideEvent(QHideEvent *event)
{
    if (m_countdown)
        m_countdown->stop();
    // Hidden from outside: the run in a loop of its own ends as a close does.
    if (m_ownLoop)
        m_ownLoop->quit();
    DialogBase::hideEvent(event);
}

void ConfirmDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    }
    DialogBase::mousePressEvent(event);
}

void ConfirmDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPos() - m_dragOffset);
    DialogBase::mouseMoveEvent(event);
}

void ConfirmDialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    DialogBase::mouseReleaseEvent(event);
}

void ConfirmDialog::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_shadow.paint(painter, rect());
    DialogBase::paintEvent(event);
}

ConfirmDialogWidthTime *ConfirmDialogWidthTime::createInst(QWidget *parent,
                                                           E_ConfirmDlgType type,
                                                           bool modal,
                                                           const QStringList &buttonTexts,
                                                           const QStringList &hintTexts)
{
    return new ConfirmDialogWidthTime(parent, type, modal, buttonTexts, hintTexts);
}

void ConfirmDialogWidthTime::setText(const QString &text)
{
    m_template = text;
    showRemaining();
}

void ConfirmDialogWidthTime::setWaitTime(int seconds)
{
    startCountdown(seconds);
    showRemaining();
}

void ConfirmDialogWidthTime::onCountdownTick()
{
    setRemainingSeconds(qMax(0, remainingSeconds() - 1));
    if (remainingSeconds() == 0) {
        close();
        return;
    }
    showRemaining();
}

void ConfirmDialogWidthTime::showRemaining()
{
    ConfirmDialog::setText(withSeconds(m_template, remainingSeconds()));
}
