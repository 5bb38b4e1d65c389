#include "modules/gathermode/gathermusicplayview.h"

#include "modules/gathermode/gathermusicplayer.h"
#include "modules/gathermode/musicplaybuttonview.h"
#include "modules/gathermode/songlineview.h"
#include "report/modules/reportcommonlog.h"
#include "utils/utility.h"
#include "view/common/iconpushbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

GatherMusicPlayView::GatherMusicPlayView(QWidget *parent)
    : QFrame(parent)
{}

void GatherMusicPlayView::setPlayList(QPointer<GatherMusicPlayer> player,
                                      const QVector<MusicPlayNode> &list)
{
    m_player = std::move(player);
    m_musicList = list;
}

void GatherMusicPlayView::setup()
{
    setObjectName(QStringLiteral("musicPlayButtonView"));
    setFixedSize(m_width + 2, m_height + 2);
    setStyleSheet(
            QStringLiteral("#musicPlayButtonView {border-radius: %1px;background-color:#202428;}")
                    .arg(m_radius));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(createTopRow());
    m_dropFrame = createDropDown();
    m_dropFrame->hide();
    m_layout->addWidget(m_dropFrame);
}

QFrame *GatherMusicPlayView::createTopRow()
{
    auto *row = new QFrame(this);
    row->setObjectName(QStringLiteral("fixFrame"));
    row->setStyleSheet(QStringLiteral("#fixFrame{background-color:transparent;}"));
    row->setFixedHeight(m_height + 2);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(int(3 * m_scale));

    auto *button = new MusicPlayButtonView(row);
    button->setup();
    connect(button,
            &MusicPlayButtonView::signal_gather_playStateChanged,
            this,
            &GatherMusicPlayView::slot_playStateChanged);
    layout->addWidget(button, 0, Qt::AlignVCenter);
    layout->addSpacing(int(6 * m_scale));

    m_songButton = new IconPushButton(row);
    m_songButton->setObjectName(QStringLiteral("mTopPlaySongBtn"));
    m_songButton->setFixedHeight(m_lineHeight);
    m_songButton->setStyleSheet(
            QStringLiteral("#mTopPlaySongBtn {background-color:transparent;color:#FFFFFF;}"));
    m_songButton->setIconRcPath(QStringLiteral(":/icon/images/gathermode/drop_down.png"),
                                QStringLiteral(":/icon/images/gathermode/drop_down_hover.png"));
    m_songButton->setIconSize(m_iconSize, m_iconSize);
    m_songButton->setShowIconOnRight();
    m_songButton->setTextWithSize(m_musicList.isEmpty() ? QStringLiteral("forget set song")
                                                        : m_musicList.constFirst().name,
                                  m_textSize);
    m_songButton->setUp();
    connect(m_songButton, &QPushButton::clicked, this, &GatherMusicPlayView::slot_clickDropDown);
    layout->addWidget(m_songButton, 0, Qt::AlignVCenter);
    layout->addSpacing(int(25 * m_scale));
    return row;
}

QFrame *GatherMusicPlayView::createDropDown()
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("dropFrame"));
    frame->setStyleSheet(QStringLiteral("#dropFrame {background-color:transparent;}"));
    const int gap = int(7 * m_scale);
    m_dropDownHeight = 2 * gap + m_radius + m_musicList.size() * m_lineHeight;
    frame->setFixedSize(m_width, m_dropDownHeight);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(gap);
    auto *split = new QLabel(frame);
    split->setObjectName(QStringLiteral("splitLineLabel"));
    split->setFixedHeight(1);
    split->setStyleSheet(QStringLiteral("#splitLineLabel{background-color:rgba(98, 109, 123, "
                                        "20%);margin-left:10px;margin-right:10px}"));
    layout->addWidget(split);
    layout->addSpacing(gap);
    for (const MusicPlayNode &entry : qAsConst(m_musicList)) {
        auto *line = new SongLineView(frame);
        line->setScale(m_scale);
        line->setLineHeight(m_lineHeight);
        line->setData(entry);
        line->setup();
        line->showGif(entry.index == m_selectedIndex);
        connect(line,
                &SongLineView::signal_songSelect,
                this,
                &GatherMusicPlayView::slot_songChanged);
        layout->addWidget(line);
        m_lineViews.append(line);
    }
    layout->addSpacing(m_radius);
    return frame;
}

void GatherMusicPlayView::reset()
{
    m_player.clear();
}

void GatherMusicPlayView::showDropDownFrame(bool show)
{
    if (!m_dropFrame)
        return;
    setFixedHeight(show ? m_height + m_dropDownHeight : m_height + 2);
    m_dropFrame->setVisible(show);
    repaint();
}

void GatherMusicPlayView::slot_clickDropDown(bool)
{
    m_dropDownOpen = !m_dropDownOpen;
    showDropDownFrame(m_dropDownOpen);
}

void GatherMusicPlayView::slot_songChanged(int index)
{
    showDropDownFrame(false);
    m_dropDownOpen = false;
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    selectMusic(index);
}

void GatherMusicPlayView::selectMusic(int index)
{
    if (index < 0 || index >= m_musicList.size() || !m_songButton)
        return;
    const MusicPlayNode &entry = m_musicList.at(index);
    m_songButton->updateText(entry.name);
    m_selectedIndex = index;
    for (SongLineView *line : qAsConst(m_lineViews)) {
        line->showGif(false);
        line->startGif(false);
    }
    updateSelectSongGifState();
    if (m_player)
        m_player->play(entry.url);
}

void GatherMusicPlayView::updateSelectSongGifState()
{
    if (m_selectedIndex < 0 || m_selectedIndex >= m_lineViews.size())
        return;
    SongLineView *line = m_lineViews.at(m_selectedIndex);
    line->showGif(true);
    line->startGif(m_playing);
}

void GatherMusicPlayView::slot_playStateChanged(bool play)
{
    if (m_player)
        m_player->pausePlay(!play);
    m_playing = play;
    updateSelectSongGifState();
    reportPlayMusic(play);
}

void GatherMusicPlayView::reportPlayMusic(bool play)
{
    const QString action = play ? QStringLiteral("play") : QStringLiteral("pause");
    const bool known = m_selectedIndex >= 0 && m_selectedIndex < m_musicList.size();
    const QString name = known ? m_musicList.at(m_selectedIndex).name : QString();
    ReportUserOptWithParas(
            QStringLiteral("common"),
            QStringLiteral("67"),
            QStringLiteral("AggregationMode_Click_PlayMusic"),
            {{QStringLiteral("action"), action}, {QStringLiteral("name"), encodeUrl(name)}},
            action + QLatin1Char('_') + name,
            0);
}
