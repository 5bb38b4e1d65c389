#include "view/sharescreenview/screensharethumbnaibutton.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kSingleClickDelayMs = 20;

const char kScreenshareThumbnaiButtonStyle[]
        = "QToolButton:hover{background-color:rgba(82,128,251,0.1);border:1px solid #5280FB;}"
          "QToolButton {background-color:rgba(255,255,255,5%);border-radius:3px;}"
          "QToolTip{background-color:white;color:black;}"
          "QToolButton:checked{background-color:#5280FB;}"
          "QToolButton:pressed{background-color:rgba(82,128,251,0.1);border:1px solid #5280FB;}";

const char kScreenshareThumbnaiButtonTextStyle[]
        = "QLabel {font-size:14px;background:transparent;}";

QLabel *createLabel(QWidget *parent, const QSize &size)
{
    auto *label = new QLabel(parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setFixedSize(size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ScreenshareThumbnaiButton::ScreenshareThumbnaiButton(QWidget *parent)
    : QToolButton(parent)
    , m_imageLabel(createLabel(this, QSize(121, 66)))
    , m_textLabel(createLabel(this, QSize(121, 38)))
    , m_clickTimer(new QTimer(this))
{
    m_clickTimer->setSingleShot(true);
    connect(m_clickTimer, &QTimer::timeout, this, &ScreenshareThumbnaiButton::slot_singleClicked);

    m_imageLabel->setObjectName(QStringLiteral("thumbnailImage"));
    m_textLabel->setObjectName(QStringLiteral("thumbnailText"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(19, 16, 20, 0);
    layout->addStretch();
    layout->addWidget(m_imageLabel, 0, Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(m_textLabel);

    setStyleSheet(QLatin1String(kScreenshareThumbnaiButtonStyle));
    setChecked(isChecked());
}

void ScreenshareThumbnaiButton::setChecked(bool checked)
{
    // The name's colour joins its type rather than replacing it.
    m_textLabel->setStyleSheet(QLatin1String(kScreenshareThumbnaiButtonTextStyle)
                               + QStringLiteral("QLabel{color:%1;}")
                                         .arg(checked ? QStringLiteral("rgb(255,255,255)")
                                                      : QStringLiteral("rgba(255,255,255,0.5)")));
    QToolButton::setChecked(checked);
}

void ScreenshareThumbnaiButton::setImage(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return;
    m_imageLabel->setPixmap(
            pixmap.scaled(m_imageLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ScreenshareThumbnaiButton::setImage(const QString &path)
{
    setImage(QPixmap(path));
}

void ScreenshareThumbnaiButton::setText(const QString &text)
{
    m_textLabel->setText(
            m_textLabel->fontMetrics().elidedText(text, Qt::ElideRight, m_textLabel->width() - 15));
}

void ScreenshareThumbnaiButton::setImageLabelSize(int width, int height)
{
    m_imageLabel->setFixedSize(width, height);
}

void ScreenshareThumbnaiButton::setTextLabelSize(int width, int height)
{
    m_textLabel->setFixedSize(width, height);
}

bool ScreenshareThumbnaiButton::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        m_clickTimer->stop();
        m_afterDoubleClick = true;
        Q_EMIT slot_doubleClicked();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The release that ends a double click is no click of its own.
        if (m_afterDoubleClick)
            m_afterDoubleClick = false;
        else
            m_clickTimer->start(kSingleClickDelayMs);
    }
    return QToolButton::event(event);
}
