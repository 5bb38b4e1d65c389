#include "dicedisplaydialog.h"

#include "adapter/channelmanager/urlgenerator.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_dice_web_adapter.h"
#include "utils/utility.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"

#include <cefwebviewosr.h>

#include <QCloseEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QUrl>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDiceDialog, "classdesk.view.dice")

namespace {

const int kViewMargin = 22;
const char kTeacherPage[] = ":/js/scripts/jspage/dice.html";
const char kStudentPage[] = ":/js/scripts/jspage/dice_student.html";
const char kHostedPagePath[] = "/light_demo/dicedemo/dice.html";

} // namespace

DiceDisplayDialog::DiceDisplayDialog(QWidget *parent)
    : BaseDragFrame(parent)
{
    // A tool window of its own, floating over its parent.
    SetTrackVisible(true, false);
    // Closed before it was ever shown, it goes all the same.
    setAttribute(Qt::WA_DeleteOnClose);
}

DiceDisplayDialog::~DiceDisplayDialog()
{
    qCInfo(lcDiceDialog) << "life-cycle:DiceDisplayDialog::~DiceDisplayDialog";
}

QString DiceDisplayDialog::hostedPageUrl()
{
    const ClientContext *context = ClientContext::clientContext;
    const QString base
            = context ? context->getParameter(QStringLiteral("secureWebUrl")) : QString();
    return base.isEmpty() ? QString() : base + QLatin1String(kHostedPagePath);
}

void DiceDisplayDialog::setSelfDefineLayout(QFrame *content)
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *title
            = new QLabel(UISettings::soleInstance()->getString(QStringLiteral("dice")), content);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(Constants::dragHeadBarHeight);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title->setStyleSheet(QStringLiteral(
            "color:#999999;border:none;padding:0;font-size:14px;background-color:rgba(0,0,0,0)"));
    QPalette palette = title->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 20));
    title->setPalette(palette);
    layout->addWidget(title);

    m_webView = new CefWebViewOsr(this);
    // The bridge binds itself to the view as it is made.
    m_webAdapter = new CefDiceWebAdapter(m_webView, QStringLiteral("webAdapter"));
    m_webView->setFixedSize(frameWidth - kViewMargin,
                            frameHeight - kViewMargin - Constants::dragHeadBarHeight);
    layout->addWidget(m_webView, 0, Qt::AlignCenter);
    // The browser's finished close completes the refused close of the frame.
    connect(m_webView, &CefWebView::closeWindow, this, &QWidget::close);
    layout->addSpacing(10);

    connect(m_webAdapter,
            &CefWebAdapter::signal_closeWindow,
            this,
            &DiceDisplayDialog::slot_onWindowCloseRequested,
            Qt::QueuedConnection);
    connect(m_webAdapter,
            &CefWebAdapter::signal_retry,
            this,
            &DiceDisplayDialog::slot_reload,
            Qt::QueuedConnection);
    connect(m_webAdapter,
            &CefWebAdapter::signal_onRequestCenterWindow,
            this,
            &DiceDisplayDialog::slot_onRequestCenterWindow);
    connect(m_webAdapter,
            &CefDiceWebAdapter::signal_userClick,
            this,
            &DiceDisplayDialog::slot_onUserClickDice,
            Qt::QueuedConnection);
    loadPage();
}

void DiceDisplayDialog::loadPage()
{
    const QString folder = UrlGenerator::getLocalDirPath();
    const QString path = folder + QLatin1String("/dice.html");
    const char *page = appcontext::currentUserIsTeacher() ? kTeacherPage : kStudentPage;
    if (!folder.isEmpty() && releaseTextResourceFile(QLatin1String(page), path)) {
        m_webAdapter->load(QUrl::fromLocalFile(path).toString());
        return;
    }
    qCWarning(lcDiceDialog) << "DiceDisplayDialog::initViewResetWebadapter:release file failed";
    const QString hosted = hostedPageUrl();
    if (!hosted.isEmpty())
        m_webAdapter->load(hosted);
}

void DiceDisplayDialog::slot_onUserClickDice(bool restart)
{
    if (!appcontext::currentUserIsTeacher())
        return;
    if (restart)
        m_currentNumber = int(QRandomGenerator::global()->bounded(6u)) + 1;
    showDiceAnimation(m_currentNumber);
    emit signal_numberChanged(m_currentNumber);
}

void DiceDisplayDialog::showDiceAnimation(int number)
{
    qCInfo(lcDiceDialog) << "DiceDisplayDialog::showDiceAnimation:" << number;
    if (m_webAdapter) {
        m_currentNumber = number;
        m_webAdapter->setDiceNumber(number);
    } else {
        qCWarning(lcDiceDialog) << "DiceDisplayDialog::showDiceAnimation:webadapter is null,number:"
                                << number;
    }
    showFrame();
}

void DiceDisplayDialog::slot_reload()
{
    qCInfo(lcDiceDialog) << "DiceDisplayDialog::slot_reload";
    if (m_webAdapter)
        m_webAdapter->reload();
}

void DiceDisplayDialog::slot_onRequestCenterWindow(QString type)
{
    qCInfo(lcDiceDialog).noquote() << "DiceDisplayDialog::slot_onRequestCenterWindow:" << type;
    if (type == QLatin1String("screen")) {
        UiHelper::centerWindow(this, roomaccess::mainWindow());
        return;
    }
    if (type != QLatin1String("content"))
        return;
    const QWidget *content = roomaccess::contentFrame();
    if (!content)
        return;
    const QPoint origin = content->mapToGlobal(QPoint(0, 0));
    // An arithmetic shift: a dialog wider than the content still centres.
    move(origin.x() + ((content->width() - width()) >> 1),
         origin.y() + ((content->height() - height()) >> 1));
}

void DiceDisplayDialog::slot_onWindowCloseRequested()
{
    qCInfo(lcDiceDialog) << "DiceDisplayDialog::slot_onWindowCloseRequested";
    emit signal_diceClose();
    closeFrame();
}

void DiceDisplayDialog::doAfterCloseBtnClicked()
{
    emit signal_diceClose();
}

void DiceDisplayDialog::closeEvent(QCloseEvent *event)
{
    if (m_webView && !m_webView->is_closing()) {
        event->ignore();
        m_webView->close();
        return;
    }
    BaseDragFrame::closeEvent(event);
}
