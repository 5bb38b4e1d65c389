#include "view/setup/videohelp.h"

#include "clientcontext.h"
#include "setup/qssloader.h"
#include "utils/standardpath/standardpath.h"
#include "utils/viewutility/translucency.h"
#include "view/common/uisettings.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFontMetrics>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimerEvent>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcVideoHelp, "classdesk.view.setup.helptip")

namespace {

const QString kSolutionSeparator = QStringLiteral("*\n");
const QString kTipStyleSheet = QStringLiteral(":/qss/scripts/videohelptip.qss");
const QColor kBubbleColor(69, 73, 97);
int g_hideCheckIntervalMs = 500;

int textWidth(const QLabel *label)
{
    return QFontMetrics(label->font()).horizontalAdvance(label->text());
}

} // namespace

VideoHelp::VideoHelp(QWidget *parent)
    : QFrame(parent)
{
    // The tip is made with the first icon and shared by all of them.
    if (QVideoHelpTip *tip = QVideoHelpTip::instance()) {
        connect(this, &VideoHelp::show_tips, tip, &QVideoHelpTip::slot_showtips);
        connect(this, &VideoHelp::hide_tips, tip, &QVideoHelpTip::slot_hidetips);
    }
}

void VideoHelp::initData(const QString &first,
                         const QString &headline,
                         bool showHeadline,
                         bool showHint,
                         bool readFile)
{
    m_first = first;
    m_headline = headline;
    m_showHeadline = showHeadline;
    m_showHint = showHint;
    m_readFile = readFile;
}

VideoHelp *VideoHelp::createPageIcon(QWidget *parent,
                                     const QString &first,
                                     const QString &headline,
                                     bool showHeadline,
                                     bool showHint,
                                     bool readFile)
{
    auto *icon = new VideoHelp(parent);
    icon->setObjectName(QStringLiteral("audiohelp"));
    icon->setFixedSize(14, 14);
    icon->initData(first, headline, showHeadline, showHint, readFile);
    return icon;
}

void VideoHelp::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    emit show_tips(m_first, m_headline, m_showHeadline, m_showHint, m_readFile);
}

void VideoHelp::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    emit hide_tips();
}

QVideoHelpTip::QVideoHelpTip()
    : SafeSingleton(false)
{
    setObjectName(QStringLiteral("videohelptip"));
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    translucency::makeTranslucent(this);
    initUI();
    notifySubWindowCreate();
    // A widget must go before the application does; the routines run first
    // thing in the application's destruction.
    qAddPostRoutine([] { delete QVideoHelpTip::instance(); });
}

void QVideoHelpTip::setHideCheckIntervalMs(int ms)
{
    g_hideCheckIntervalMs = ms;
}

void QVideoHelpTip::initUI()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 25, 20, 20);
    layout->setSpacing(0);

    m_headlineLabel = new QLabel(this);
    m_headlineLabel->setObjectName(QStringLiteral("deviceNegativeEffectLabel"));
    m_headlineLabel->setFixedHeight(20);
    m_headlineLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_headlineLabel);
    layout->addSpacing(10);

    m_solutionList = new QListWidget(this);
    m_solutionList->setObjectName(QStringLiteral("deviceExceptionSolutionList"));
    m_solutionList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_solutionList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_solutionList->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_solutionList);
    layout->addSpacing(10);

    m_hintLabel = new QLabel(this);
    m_hintLabel->setObjectName(QStringLiteral("deviceHelpHintLabel"));
    m_hintLabel->setFixedHeight(16);
    m_hintLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_hintLabel->setText(UISettings::instance()->getString(QStringLiteral("setup_deviceHelpHint")));
    layout->addWidget(m_hintLabel);
    layout->addStretch();
}

QStringList QVideoHelpTip::splitSolutions(const QString &text)
{
    return text.split(kSolutionSeparator, Qt::SkipEmptyParts);
}

QString QVideoHelpTip::solutionFilePath(const QString &deviceKey)
{
    const QString language = ClientContext::clientContext
                                     ? ClientContext::clientContext->getLanguage()
                                     : QStringLiteral("ch");
    return StandardPath::getResourcePath() + QStringLiteral("/res/") + deviceKey
           + QStringLiteral("_solutions_%1.txt").arg(language);
}

void QVideoHelpTip::killHideTimer()
{
    if (m_hideTimerId > 0)
        killTimer(m_hideTimerId);
    m_hideTimerId = 0;
}

void QVideoHelpTip::slot_showtips(const QString &first,
                                  const QString &headline,
                                  bool showHeadline,
                                  bool showHint,
                                  bool readFile)
{
    killHideTimer();
    const auto *icon = qobject_cast<const QWidget *>(sender());
    if (!icon)
        return;
    m_showHeadline = showHeadline;
    m_showHint = showHint;
    m_readFile = readFile;
    const QPoint iconCorner
            = icon->parentWidget()
                      ? icon->parentWidget()->mapToGlobal(icon->frameGeometry().bottomRight())
                      : icon->frameGeometry().bottomRight();
    qCInfo(lcVideoHelp) << "slot_showtips" << icon->frameGeometry() << iconCorner;
    initData(first, headline);
    move(iconCorner + QPoint(5, -35));
    show();
    setFocus();
}

void QVideoHelpTip::fillList(const QStringList &solutions)
{
    m_solutionList->clear();
    m_solutionList->addItems(solutions);
}

void QVideoHelpTip::initData(const QString &first, const QString &headline)
{
    m_headlineLabel->setText(headline);
    if (m_readFile) {
        m_solutionList->setFixedWidth(10);
        QFile file(solutionFilePath(first));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QString text = QString::fromUtf8(file.readAll());
            const int nul = text.indexOf(QChar(0));
            if (nul >= 0)
                text.truncate(nul);
            fillList(splitSolutions(text));
        } else {
            qCInfo(lcVideoHelp) << "no solution file" << file.fileName();
            m_solutionList->clear();
        }
    } else {
        fillList(splitSolutions(first));
    }
    loadqss();
}

void QVideoHelpTip::loadqss()
{
    setStyleSheet(QSSLoader::instance()->loadQss(kTipStyleSheet));
    m_solutionList->ensurePolished();
    int listHeight = 0;
    int contentWidth = 0;
    for (int row = 0; row < m_solutionList->count(); ++row) {
        const QRect entry = m_solutionList->visualItemRect(m_solutionList->item(row));
        listHeight += entry.height();
        contentWidth = qMax(contentWidth, entry.width());
    }
    if (m_showHeadline)
        contentWidth = qMax(contentWidth, textWidth(m_headlineLabel));
    if (m_showHint)
        contentWidth = qMax(contentWidth, textWidth(m_hintLabel));
    m_solutionList->setFixedSize(contentWidth, listHeight);

    int width = contentWidth + 10;
    int height = listHeight + 20;
    if (m_showHeadline || m_showHint) {
        layout()->setContentsMargins(20, 25, 20, 20);
        width = contentWidth + 40;
        height = listHeight + 101;
    } else {
        layout()->setContentsMargins(0, 0, 0, 0);
    }
    m_headlineLabel->setVisible(m_showHeadline);
    m_hintLabel->setVisible(m_showHint);
    qCInfo(lcVideoHelp) << "loadqss: vertical scroll bar"
                        << m_solutionList->verticalScrollBar()->isVisible();
    setFixedSize(width + 10, height);
}

void QVideoHelpTip::slot_hidetips()
{
    killHideTimer();
    m_hideTimerId = startTimer(g_hideCheckIntervalMs, Qt::CoarseTimer);
}

void QVideoHelpTip::showEvent(QShowEvent *event)
{
    LabelBase::showEvent(event);
    loadqss();
}

void QVideoHelpTip::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_hideTimerId) {
        LabelBase::timerEvent(event);
        return;
    }
    if (isVisible() && rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    killHideTimer();
    hide();
}

void QVideoHelpTip::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBubbleColor);
        painter.drawRoundedRect(QRectF(8, 0, width() - 8, height()), 4, 4);
        const QPointF arrow[] = {{0, 28}, {8, 20}, {8, 36}};
        painter.drawPolygon(arrow, 3);
    }
    LabelBase::paintEvent(event);
}
