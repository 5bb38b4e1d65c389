#include "modules/gathermode/songlineview.h"

#include "view/common/giflabel.h"

#include <QHBoxLayout>
#include <QPushButton>

SongLineView::SongLineView(QWidget *parent)
    : QFrame(parent)
{}

SongLineView::~SongLineView() = default;

void SongLineView::setData(const MusicPlayNode &entry)
{
    if (!m_entry)
        m_entry = std::make_unique<MusicPlayNode>();
    *m_entry = entry;
}

void SongLineView::setup()
{
    setObjectName(QStringLiteral("songLineView"));
    setFixedHeight(m_lineHeight);
    setStyleSheet(QStringLiteral("#songLineView {background-color:transparent;}"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(int(20 * m_scale));

    const int gifSize = int(16 * m_scale);
    auto *gifFrame = new QFrame(this);
    gifFrame->setFixedSize(gifSize, gifSize);
    auto *gifLayout = new QHBoxLayout(gifFrame);
    gifLayout->setContentsMargins(0, 0, 0, 0);
    gifLayout->setSpacing(0);
    m_gifLabel = new GifLabel(gifFrame);
    m_gifLabel->setFixedSize(gifSize, gifSize);
    m_gifLabel->setGifPath(QStringLiteral(":/icon/images/gathermode/play_volume.gif"));
    m_gifLabel->hide();
    gifLayout->addWidget(m_gifLabel, 0, Qt::AlignCenter);
    layout->addWidget(gifFrame, 0, Qt::AlignVCenter);
    layout->addSpacing(int(20 * m_scale));

    auto *name = new QPushButton(this);
    name->setObjectName(QStringLiteral("pSongName"));
    name->setStyleSheet(QStringLiteral(
            "#pSongName {background-color:transparent;color:#BEC9D0;font:14px;text-align:left;}"
            "#pSongName:hover{background-color:transparent;color:#FFFFFF;font:14px;text-align:"
            "left;}"));
    const bool named = m_entry && !m_entry->name.isEmpty();
    name->setText(named ? m_entry->name : QStringLiteral("no song set"));
    connect(name, &QPushButton::clicked, this, &SongLineView::slot_songBtnClick);
    layout->addWidget(name);
    layout->addSpacing(int(20 * m_scale));
}

void SongLineView::showGif(bool show)
{
    if (m_gifLabel)
        m_gifLabel->setVisible(show);
}

void SongLineView::startGif(bool run)
{
    if (m_gifLabel)
        m_gifLabel->startMovie(run);
}

void SongLineView::slot_songBtnClick(bool)
{
    Q_EMIT signal_songSelect(m_entry ? m_entry->index : 0);
}
