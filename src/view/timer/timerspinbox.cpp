#include "timerspinbox.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char kDigitStyle[] = "QLabel{border-image:url(:/bkg/images/timer_background_2x.png);"
                           "font-family:FZLTZHJW--GB1-0;font-size:36px;color:%1;border:none;}";
const char kArrowStyle[]
        = "QToolButton{background-color:transparent;color:rgb(111,171,240);align:center;}";
const int kTimerSpinBoxWidth = 34;

} // namespace

TimerSpinBox::TimerSpinBox(QWidget *parent)
    : QWidget(parent)
{}

void TimerSpinBox::setRange(int min, int max)
{
    if (min < 0 || min > max || max > 9)
        return;
    m_min = min;
    m_max = max;
}

void TimerSpinBox::setValue(int value)
{
    if (!m_digitLabel || value < m_min || value > m_max)
        return;
    m_digitLabel->setText(QString::number(value));
}

int TimerSpinBox::getValue() const
{
    return m_digitLabel ? m_digitLabel->text().toInt() : 0;
}

void TimerSpinBox::setEditable(bool editable)
{
    for (QToolButton *arrow : {m_upButton, m_downButton}) {
        if (arrow)
            arrow->setVisible(editable);
    }
}

bool TimerSpinBox::isEditable() const
{
    return m_upButton && !m_upButton->isHidden();
}

void TimerSpinBox::setTextColor(int red, int green, int blue, int alpha)
{
    if (!m_digitLabel)
        return;
    const QString colour = QStringLiteral("rgba(%1,%2,%3,%4)")
                                   .arg(QString::number(red),
                                        QString::number(green),
                                        QString::number(blue),
                                        QString::number(alpha));
    m_digitLabel->setStyleSheet(QString::fromLatin1(kDigitStyle).arg(colour));
    m_digitLabel->update();
}

void TimerSpinBox::setupView()
{
    setFixedSize(kTimerSpinBoxWidth, 76);
    setStyleSheet(QStringLiteral("QWidget{background-color:transparent;border:none;}"));
    if (!m_digitLabel) {
        m_digitLabel = new QLabel(QStringLiteral("0"), this);
        m_digitLabel->setObjectName(QStringLiteral("timerDigit"));
        m_digitLabel->setAlignment(Qt::AlignCenter);
        m_digitLabel->setFixedSize(kTimerSpinBoxWidth, 50);
        m_digitLabel->setStyleSheet(QString::fromLatin1(kDigitStyle).arg(QLatin1String("#262626")));
    }
    if (!m_upButton) {
        m_upButton = makeArrow(Qt::UpArrow);
        connect(m_upButton, &QToolButton::clicked, this, &TimerSpinBox::onUpButtonClicked);
    }
    if (!m_downButton) {
        m_downButton = makeArrow(Qt::DownArrow);
        connect(m_downButton, &QToolButton::clicked, this, &TimerSpinBox::onDownButtonClicked);
    }
    if (!layout()) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(m_upButton);
        column->addWidget(m_digitLabel);
        column->addSpacing(2);
        column->addWidget(m_downButton);
    }
    show();
}

QToolButton *TimerSpinBox::makeArrow(Qt::ArrowType arrow)
{
    auto *button = new QToolButton(this);
    button->setObjectName(arrow == Qt::UpArrow ? QStringLiteral("timerDigitUp")
                                               : QStringLiteral("timerDigitDown"));
    button->setArrowType(arrow);
    button->setFixedSize(kTimerSpinBoxWidth, 12);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QString::fromLatin1(kArrowStyle));
    return button;
}

void TimerSpinBox::onUpButtonClicked(bool checked)
{
    Q_UNUSED(checked)
    const int value = getValue();
    setValue(value < m_max ? value + 1 : m_min);
}

void TimerSpinBox::onDownButtonClicked(bool checked)
{
    Q_UNUSED(checked)
    const int value = getValue();
    setValue(value > m_min ? value - 1 : m_max);
}
