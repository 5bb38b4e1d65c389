#include "studenttimerdialog.h"

#include "clientcontext.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/uisettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcTimerDialog)

namespace {

const char kCaptionStyle[] = "QLabel{font-family:PingFangSCRegular;font-size:20px;color:#262626;"
                             "background-color:transparent;align:center;border:none;}";
const int kStudentTimerDialogHeaderHeight = 40;
// The window's distance from the pin widget's right and bottom edges, and
// the room a large class keeps at the right.
const int kPinMargin = 20;
const int kLargeClassShift = 90;

} // namespace

StudentTimerDialog::StudentTimerDialog(QWidget *parent)
    : TimerDialog(parent)
{}

StudentTimerDialog::~StudentTimerDialog()
{
    qCInfo(lcTimerDialog) << "life-cycle:StudentTimerDialog::~StudentTimerDialog";
}

void StudentTimerDialog::setupView()
{
    setFrameSize(238, 134);
    setHasCloseButton(true);
    TimerDialog::setupView();

    QFrame *content = contentFrame();
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    styleHeader(QStringLiteral("background-color:rgba(0, 0, 0, 0)"),
                kStudentTimerDialogHeaderHeight);
    // Offered only at the end of the countdown.
    showCloseBtn(false);
    buildCaption(90, 26, QString::fromLatin1(kCaptionStyle))
            ->setText(UISettings::soleInstance()->getString(QStringLiteral("timerCaption")));
    QHBoxLayout *digits = buildDigitsRow(content);
    setDigitsEditable(false);
    layout->addSpacing(46);
    layout->addLayout(digits);
    layout->addStretch();
}

void StudentTimerDialog::setSelfDefineLayout(QFrame *content)
{
    Q_UNUSED(content)
}

void StudentTimerDialog::showFrame()
{
    const bool wasVisible = isVisible();
    show();
    const QWidget *pin = centerWidget();
    if (wasVisible || !pin)
        return;
    const QPoint topLeft = pin->mapToGlobal(QPoint(0, 0));
    const ClientContext *context = ClientContext::clientContext;
    const int shift = context && context->appMode == AppModeLargeClass ? kLargeClassShift : 0;
    UiHelper::moveToGlobal(this,
                           QPoint(topLeft.x() + pin->width() - width() - kPinMargin - shift,
                                  topLeft.y() + pin->height() - height() - kPinMargin));
}

void StudentTimerDialog::resizeEvent(QResizeEvent *event)
{
    TimerDialog::resizeEvent(event);
    const QFrame *header = headerBar();
    const QPushButton *close = closeButton();
    if (!header || !close || !m_captionLabel)
        return;
    placeHeader((header->height() - close->height()) / 2,
                QPoint((width() - m_captionLabel->width()) / 2 + 15,
                       (header->height() - m_captionLabel->height()) / 2 + 12));
}
