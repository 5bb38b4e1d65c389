#include "modules/red_packet/redpacketdialog.h"

#include "clientcontext.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "modules/red_packet/redpacketgamestate.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"

#include <cefwebview.h>

#include <QCloseEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcRedPacketDialog, "classdesk.modules.redpacket.dialog")

namespace {

const QSize kTeacherSize(390, 580);

const ClientContext *context()
{
    return ClientContext::clientContext;
}

bool selfIsTeacher()
{
    const User *self = context() ? context()->currentUser.data() : nullptr;
    return self && self->isTeacher();
}

QJsonObject objectOf(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// A value the message may give as text or as number, as text.
QString textOf(const QJsonValue &value)
{
    return value.isDouble() ? QString::number(value.toDouble(), 'g', 15) : value.toString();
}

} // namespace

RedPacketDialog::RedPacketDialog(QWidget *parent)
    : FrameBase(parent)
{
    SetTrackVisible(true, false);
    setStyleSheet(QStringLiteral("border:1px solid #f0f0f0;"));
    setAttribute(Qt::WA_DeleteOnClose);
    initView();
    SetWindowLevel(4);
}

RedPacketDialog::~RedPacketDialog()
{
    qCInfo(lcRedPacketDialog) << "life-cycle:RedPacketDialog::~RedPacketDialog";
}

void RedPacketDialog::initView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new CefWebView(this);
    layout->addWidget(m_webView);
    m_webAdapter = new CefWebAdapter(m_webView, QStringLiteral("webAdapter"));
    connect(m_webView, &CefWebView::closeWindow, this, &RedPacketDialog::CloseWindow);
}

QString RedPacketDialog::teacherUrl(qint64 secondsSinceBegin) const
{
    const ClientContext *ctx = context();
    QString url = (ctx ? ctx->getParameter(QStringLiteral("redPacketUrl")) : QString())
                  + QLatin1String("view/krfRedPacket.html?");
    if (ctx && ctx->getLanguage() == QLatin1String("en"))
        url += QLatin1String("lang=en&");
    url += QLatin1String("step=") + m_strStep;
    if (m_strStep != QLatin1String("1"))
        url += QLatin1String("&time=") + QString::number(secondsSinceBegin);
    return url;
}

void RedPacketDialog::teacherStart()
{
    if (isVisible())
        return;
    setFixedSize(kTeacherSize);
    const qint64 elapsed
            = m_beginTime.isValid() ? m_beginTime.secsTo(RedPacketGameState::now()) : 0;
    if (m_strStep != QLatin1String("1")
        && (elapsed < 0 || elapsed >= RedPacketGameState::kGameSeconds)) {
        qCWarning(lcRedPacketDialog) << "red packet time error";
        stop(false);
        teacherStart();
        return;
    }
    centre();
    openUrl(teacherUrl(elapsed));
    show();
}

void RedPacketDialog::centre()
{
    if (parentWidget())
        UiHelper::centerWindow(this, parentWidget());
    else
        UiHelper::centerWindow(this);
}

void RedPacketDialog::studentStart()
{
    if (isVisible())
        return;
    recoverFromMinimized();
    const ClientContext *ctx = context();
    openUrl((ctx ? ctx->getParameter(QStringLiteral("redPacketUrl")) : QString())
            + QLatin1String("view/krfInteraction.html?interactionName=redPacket"));
    show();
}

void RedPacketDialog::stop(bool notifyPage)
{
    m_strStep = QStringLiteral("1");
    m_strInteractionId = QStringLiteral("0");
    if (isVisible() && notifyPage && m_webView)
        m_webView->executeJavaScript(QStringLiteral("window.webAdapter.StopRedPacket()"));
    if (selfIsTeacher())
        RedPacketGameState::clearSavedGame();
}

void RedPacketDialog::handleStartMsg(const QString &args)
{
    qCInfo(lcRedPacketDialog).noquote() << "handleStartMsg " << args;
    const QJsonObject object = objectOf(args);
    m_strInteractionId = textOf(object.value(QLatin1String("interactionId")));
    m_beginTime = RedPacketGameState::now();
    m_strStep = QStringLiteral("2");
    if (selfIsTeacher())
        RedPacketGameState::saveGame(m_beginTime, m_strInteractionId);
}

void RedPacketDialog::handleAwardMsg(const QString &args)
{
    qCInfo(lcRedPacketDialog).noquote() << "handleAwardMsg " << args;
    const QJsonObject object = objectOf(args);
    if (textOf(object.value(QLatin1String("interactionId"))) != m_strInteractionId) {
        qCWarning(lcRedPacketDialog) << "interactionId error";
        return;
    }
    const QString studentId = textOf(object.value(QLatin1String("studentId")));
    const UserManager *users = UserManager::soleInstance;
    const User *student = users ? users->getUser(studentId) : nullptr;
    if (!student) {
        qCWarning(lcRedPacketDialog).noquote() << "no user " << studentId;
        return;
    }
    if (!selfIsTeacher() || !m_webView)
        return;
    const QJsonObject award{{QStringLiteral("studentId"), studentId},
                            {QStringLiteral("studentName"), student->name},
                            {QStringLiteral("score"),
                             QString::number(object.value(QLatin1String("score")).toInt())},
                            {QStringLiteral("time"),
                             QString::number(object.value(QLatin1String("times")).toInt())}};
    m_webView->executeJavaScript(
            QStringLiteral("window.webAdapter.SendStudentScore(%1)")
                    .arg(QString::fromUtf8(QJsonDocument(award).toJson(QJsonDocument::Compact))));
}

void RedPacketDialog::restoreLastInteractive()
{
    qint64 elapsed = 0;
    QString interactionId;
    if (!RedPacketGameState::savedGame(&elapsed, &interactionId))
        return;
    if (elapsed >= RedPacketGameState::kGameSeconds) {
        RedPacketGameState::clearSavedGame();
        return;
    }
    m_beginTime = RedPacketGameState::now().addSecs(-elapsed);
    m_strStep = QStringLiteral("2");
    m_strInteractionId = interactionId;
    teacherStart();
}

void RedPacketDialog::openUrl(const QString &url)
{
    m_url = url;
    if (m_webAdapter)
        m_webAdapter->load(url);
}

void RedPacketDialog::CloseWindow()
{
    qCInfo(lcRedPacketDialog) << "CloseWindow";
    QTimer::singleShot(1, this, &QWidget::close);
}

void RedPacketDialog::closeEvent(QCloseEvent *event)
{
    qCInfo(lcRedPacketDialog) << "RedPacketDialog::closeEvent";
    if (m_webView && !m_webView->is_closing()) {
        event->ignore();
        m_webView->close();
        return;
    }
    event->accept();
}
