#include "view/scribbleviews/shadowmask.h"

#include "view/common/uisettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

ShadowMask::ShadowMask(QWidget *parent)
    : FrameBase(parent)
    , m_timer(std::make_unique<QTimer>())
{
    connect(m_timer.get(), &QTimer::timeout, this, &ShadowMask::slot_timeout);
    SetTrackVisible(true, false);
    setWindowOpacity(0.6);
    setStyleSheet(QStringLiteral("QFrame {background-color: rgba(80, 69, 81, 50);} QToolTip "
                                 "{background-color:white; color: black;}"));

    auto *label
            = new QLabel(UISettings::soleInstance()->getString(QStringLiteral("refreshtxt")), this);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(
            QStringLiteral("QFrame {background-color: rgba(80, 69, 81, 50);color:white;} "
                           "QToolTip {background-color:white; color: black;}"));
    label->setWindowOpacity(1.0);

    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(label);
    row->addStretch();
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addLayout(row);
    column->addStretch();
}

ShadowMask::~ShadowMask()
{
    m_timer->stop();
}

void ShadowMask::showShadowMask(int ms)
{
    show();
    m_timer->start(ms);
}

void ShadowMask::hideShadowMask()
{
    if (m_timer->isActive())
        m_timer->stop();
    hide();
}

void ShadowMask::slot_timeout()
{
    m_timer->stop();
    hide();
}
