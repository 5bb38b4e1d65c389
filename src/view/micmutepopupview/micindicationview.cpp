#include "view/micmutepopupview/micindicationview.h"

#include "utils/viewutility/translucency.h"
#include "view/common/uisettings.h"
#include "view/micmutepopupview/wavepanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QVBoxLayout *columnOf(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

MicIndicationView::MicIndicationView(QWidget *parent)
    : QFrame(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *panel = new QFrame(this);
    panel->setStyleSheet(QStringLiteral("background-color:rgba(255, 255, 255, 224);"));
    columnOf(this)->addWidget(panel);
    QVBoxLayout *layout = columnOf(panel);
    layout->addSpacing(10);

    auto *closeRow = new QHBoxLayout;
    auto *close = new QPushButton(panel);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFixedSize(20, 20);
    close->setStyleSheet(QStringLiteral("QPushButton {background-color: transparent;border: none;"
                                        "image: url(':/icon/images/%1'); }QPushButton:hover { "
                                        "image: url(':/icon/images/%2');}")
                                 .arg(QStringLiteral("icon_close_mic_indication"),
                                      QStringLiteral("icon_close_mic_indication_hover")));
    connect(close, &QPushButton::clicked, this, &MicIndicationView::closeView);
    closeRow->addWidget(close, 0, Qt::AlignRight);
    closeRow->addSpacing(10);
    layout->addLayout(closeRow);
    layout->addStretch();

    auto *waveRow = new QHBoxLayout;
    m_wavePanel = new WavePanel(panel);
    m_wavePanel->setFixedHeight(100);
    m_wavePanel->setStyleSheet(QStringLiteral("background-color: transparent;"));
    waveRow->addWidget(m_wavePanel, 0, Qt::AlignVCenter);
    layout->addLayout(waveRow);
    layout->addStretch();

    auto *hint
            = new QLabel(UISettings::soleInstance()->getString(QStringLiteral("speakHint")), panel);
    hint->setObjectName(QStringLiteral("speakHintLabel"));
    hint->setStyleSheet(
            QStringLiteral("background-color: transparent; color: #8e9caa; font-size: 14px;"));
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
}

void MicIndicationView::onMicVolumeChanged(int volumeLevel)
{
    m_wavePanel->updateVolumeLevel(volumeLevel);
}

void MicIndicationView::hide()
{
    m_wavePanel->updateVolumeLevel(0);
    QFrame::hide();
}

void MicIndicationView::closeView()
{
    hide();
    emit signal_close();
}
