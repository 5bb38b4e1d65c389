#include "view/setup/audiotestview.h"

#include "view/setup/microphonetestview.h"
#include "view/setup/speakertestview.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcAudioTestView, "classdesk.view.setup.audio")

AudioTestView::AudioTestView(QWidget *parent)
    : QFrame(parent)
{
    qCInfo(lcAudioTestView) << "AudioTestView::AudioTestView";
    m_speakerView = new SpeakerTestView(this);
    m_microphoneView = new MicrophoneTestView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(0);
    layout->addWidget(m_microphoneView);
    layout->addSpacing(53);
    layout->addWidget(m_speakerView);
    layout->addStretch();
    m_microphoneView->initUI();
    m_speakerView->initUI();
    setObjectName(QStringLiteral("audiotestview"));
}

AudioTestView::~AudioTestView()
{
    qCInfo(lcAudioTestView) << "AudioTestView::~AudioTestView";
}
