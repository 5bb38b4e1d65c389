#include "view/micmutepopupview/wavepanel.h"

#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

namespace {

const char kSilentStyle[] = "image: url(':/icon/images/icon_mic_slience');";

} // namespace

WavePanel::WavePanel(QWidget *parent)
    : QFrame(parent)
{
    setupView();
}

void WavePanel::setupView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("waveLabel"));
    m_label->setStyleSheet(QLatin1String(kSilentStyle));
    layout->addWidget(m_label);
    m_wave = new QMovie(QStringLiteral(":/gif/images/gif_mic_wave.gif"), QByteArray(), this);
    m_label->setMovie(m_wave);
}

bool WavePanel::waving() const
{
    return m_wave->state() == QMovie::Running;
}

void WavePanel::updateVolumeLevel(int level)
{
    if (!isVisible())
        return;
    if (level <= 0 && waving()) {
        m_wave->stop();
        m_label->setMovie(nullptr);
        m_label->clear();
        m_label->setStyleSheet(QLatin1String(kSilentStyle));
    } else if (level > 0 && !waving()) {
        m_label->setStyleSheet(QStringLiteral("image:url('');"));
        m_label->setMovie(m_wave);
        m_wave->start();
    }
}
