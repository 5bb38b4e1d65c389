#include "findpartnerdialog.h"

#include "backgrounddialog.h"

#include "clientcontext.h"
#include "view/common/uisettings.h"

#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcFindPartner, "classdesk.view.findpartnerdialog")

namespace {

const int kContentWidth = 360;
const int kContentHeight = 214;
// The card of the confirm dialog is 400 px wide; the content sits centred on it.
const int kFINDPARTNERDIALOGCardWidth = 400;
const char kPicture[] = ":/icon/images/find_partner_icon.png";
const char kFINDPARTNERDIALOGTextStyle[]
        = "QLabel{font-size:18px;font-weight:bold;color:rgba(32,36,40,1);}";
const int kTextWidth = 300;

QString currentGroupName()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->groupName : QString();
}

} // namespace

FINDPARTNERDIALOG::FINDPARTNERDIALOG(QWidget *parent,
                                     E_ConfirmDlgType type,
                                     bool modal,
                                     const QStringList &buttonTexts,
                                     const QStringList &hintTexts)
    : ConfirmDialog(parent, type, modal, buttonTexts, hintTexts)
{
    setObjectName(QStringLiteral("findPartnerDialog"));
}

void FINDPARTNERDIALOG::createFindDialog()
{
    const int margin = BackgroundDialog::shadowMargin;
    setMinimumHeight(kContentHeight + 2 * margin);

    m_contentFrame = new QFrame(this);
    m_contentFrame->setObjectName(QStringLiteral("findPartnerContent"));
    m_contentFrame->resize(kContentWidth, kContentHeight);
    m_contentFrame->move(margin + (kFINDPARTNERDIALOGCardWidth - kContentWidth) / 2, margin);
    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setDirection(QBoxLayout::TopToBottom);
    layout->setContentsMargins(20, 20, 20, 20);

    m_closeButton = new QToolButton(m_contentFrame);
    m_closeButton->setObjectName(QStringLiteral("closeWebUIButton"));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setStyleSheet(
            QStringLiteral("QToolButton{background-color:white; color:black;}"));
    m_closeButton->setToolTip(uiText("close"));
    m_closeButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The style leaves the button blank on the white card: the cross shows it.
    m_closeButton->setIcon(QIcon(QStringLiteral(":/icon/images/new_icon_close.png")));
    layout->addWidget(m_closeButton, 0, Qt::AlignRight | Qt::AlignTop);
    connect(m_closeButton, &QToolButton::clicked, this, &FINDPARTNERDIALOG::hideDialog);
    layout->addSpacing(10);

    m_pictureLabel = new QLabel(m_contentFrame);
    m_pictureLabel->setObjectName(QStringLiteral("findPartnerPicture"));
    m_pictureLabel->setStyleSheet(
            QStringLiteral("QLabel{border-image: url(%1);}").arg(QLatin1String(kPicture)));
    const QSize pictureSize = QPixmap(QString::fromLatin1(kPicture)).size();
    m_pictureLabel->setFixedSize(pictureSize.width() / 2, pictureSize.height() / 2);
    layout->addWidget(m_pictureLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(20);

    m_searchTextLabel = addTextLabel(uiText("findPartnerDialogText"));
    m_searchTextLabel->setObjectName(QStringLiteral("findPartnerSearchText"));
    layout->addWidget(m_searchTextLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(5);

    m_joinTextLabel = addTextLabel(uiText("joinRoomText"));
    m_joinTextLabel->setObjectName(QStringLiteral("findPartnerJoinText"));
    layout->addWidget(m_joinTextLabel, 0, Qt::AlignHCenter);
    m_joinTextLabel->hide();
    layout->addStretch();

    m_contentFrame->show();

    m_stepTimer = new QTimer(this);
    m_stepTimer->setObjectName(QStringLiteral("findPartnerStepTimer"));
    m_stepTimer->setSingleShot(true);
    connect(m_stepTimer, &QTimer::timeout, this, &FINDPARTNERDIALOG::showJoinText);
    m_stepTimer->start(s_stepIntervalMs);
}

QLabel *FINDPARTNERDIALOG::addTextLabel(const QString &text)
{
    auto *label = new QLabel(text, m_contentFrame);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QString::fromLatin1(kFINDPARTNERDIALOGTextStyle));
    label->setFixedWidth(kTextWidth);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

void FINDPARTNERDIALOG::showJoinText()
{
    if (!m_stepTimer)
        return;
    const QString groupName = currentGroupName();
    qCInfo(lcFindPartner).noquote() << "FINDPARTNERDIALOG::showJoinText: group" << groupName;
    m_searchTextLabel->setText(uiText("joinGroupBeforeText") + groupName
                               + uiText("joinGroupAfterText"));
    m_joinTextLabel->show();
    m_pictureLabel->hide();

    disconnect(m_stepTimer, &QTimer::timeout, this, &FINDPARTNERDIALOG::showJoinText);
    connect(m_stepTimer, &QTimer::timeout, this, &FINDPARTNERDIALOG::hideDialog);
    m_stepTimer->start(s_stepIntervalMs);
}

void FINDPARTNERDIALOG::hideDialog()
{
    qCInfo(lcFindPartner) << "FINDPARTNERDIALOG::hideDialog";
    // Closing early ends the sequence: no later step runs on the closed dialog.
    if (m_stepTimer)
        m_stepTimer->stop();
    clickOk();
}

void FINDPARTNERDIALOG::ReceivedGroupName(QString groupNameText)
{
    qCInfo(lcFindPartner).noquote() << "FINDPARTNERDIALOG::ReceivedGroupName:" << groupNameText;
    if (auto *label = findChild<QLabel *>(QStringLiteral("text")))
        label->setText(groupNameText);
}
