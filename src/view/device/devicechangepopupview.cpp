#include "devicechangepopupview.h"

#include "utils/viewutility/translucency.h"
#include "view/common/uisettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

DeviceChangePopupView::DeviceChangePopupView(QWidget *parent)
    : QDialog(parent)
{}

void DeviceChangePopupView::setup(const QString &deviceKey, int count)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(452, 45);

    const UISettings *settings = UISettings::soleInstance();
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("deviceChangePopFrame"));
    m_frame->setGeometry(0, 0, 452, 45);
    m_frame->setStyleSheet(settings->getBackground(QStringLiteral("deviceChangePopFrame")));
    m_frame->setVisible(true);

    m_hintLabel = new QLabel(m_frame);
    m_hintLabel->setObjectName(QStringLiteral("deviceChangePopHintLabel"));
    m_hintLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_hintLabel->setWordWrap(true);
    m_hintLabel->setText(settings->getString(QStringLiteral("deviceChangePopHint"))
                                 .arg(settings->getString(deviceKey), QString::number(count)));

    auto *layout = new QHBoxLayout(m_frame);
    layout->setContentsMargins(16, 9, 16, 4);
    layout->setSpacing(0);
    layout->addWidget(m_hintLabel);
}

QString DeviceChangePopupView::hintText() const
{
    return m_hintLabel ? m_hintLabel->text() : QString();
}

void DeviceChangePopupView::show(const QWidget *anchor)
{
    if (!anchor)
        return;
    const QPoint origin = anchor->mapToGlobal(QPoint(0, 0));
    move(origin.x() + anchor->width() - width() + 6, origin.y() + anchor->height());
    QDialog::show();
}

bool DeviceChangePopupView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        close();
        return true;
    }
    return QWidget::event(event);
}
