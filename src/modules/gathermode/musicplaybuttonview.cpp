#include "modules/gathermode/musicplaybuttonview.h"

#include "view/common/circlewidget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

MusicPlayButtonView::MusicPlayButtonView(QWidget *parent)
    : QFrame(parent)
{}

void MusicPlayButtonView::setup()
{
    setObjectName(QStringLiteral("musicPlayButtonView"));
    setFixedSize(m_size, m_size);
    setStyleSheet(
            QStringLiteral(
                    "#musicPlayButtonView {border-radius: %1px;background-color:transparent;}")
                    .arg(m_radius));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ring = new CircleWidget(this);
    m_ring->setObjectName(QStringLiteral("musicPlayButtonView"));
    m_ring->setRoteImage(QStringLiteral(":/icon/images/gathermode/rota_state.png"));
    m_ring->startCircle(false);
    layout->addWidget(m_ring);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("playpausebtn"));
    m_icon->setFixedSize(m_iconSize, m_iconSize);
    centreIcon();
    changePlayBtnState(m_playing);
}

void MusicPlayButtonView::changePlayBtnState(bool playing)
{
    if (!m_icon || !m_ring)
        return;
    const QString picture = playing ? QStringLiteral("play_pause") : QStringLiteral("play_play");
    m_icon->setStyleSheet(QStringLiteral("#playpausebtn{border-image: "
                                         "url(':/icon/images/gathermode/%1.png');}")
                                  .arg(picture));
    m_ring->startCircle(playing);
}

void MusicPlayButtonView::changePlayState()
{
    const bool playing = !m_playing;
    changePlayBtnState(playing);
    Q_EMIT signal_gather_playStateChanged(playing);
    m_playing = playing;
}

bool MusicPlayButtonView::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        changePlayState();
        return true;
    }
    return QFrame::event(event);
}

void MusicPlayButtonView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    centreIcon();
}

void MusicPlayButtonView::centreIcon()
{
    if (m_icon)
        m_icon->move((width() - m_iconSize) / 2, (height() - m_iconSize) / 2);
}
