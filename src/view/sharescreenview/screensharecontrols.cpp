#include "view/sharescreenview/screensharecontrols.h"

#include "view/common/uisettings.h"
#include "view/sharescreenview/sharescreenbutton.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

const QString kNormalColour = QStringLiteral("#FFFFFF");
const QString kActiveColour = QStringLiteral("#5FA2EE");

QString screenshareControlsText(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

void setOneImage(ShareScreenButton *button, const QString &image)
{
    button->setTextAndImage(
            image, kNormalColour, image, kActiveColour, image, kActiveColour, image, kActiveColour);
}

} // namespace

ScreenshareControls ScreenshareControls::create(QWidget *parent, QBoxLayout *layout)
{
    ScreenshareControls controls;
    controls.computerSound
            = createShareScreenButton(parent, screenshareControlsText("computerSound"));
    controls.computerSound->setObjectName(QStringLiteral("computerSoundButton"));
    controls.computerSound->setFixedSize(115, 30);

    controls.newShare = createShareScreenButton(parent, screenshareControlsText("newscreenshare"));
    controls.newShare->setObjectName(QStringLiteral("newScreenshareButton"));
    controls.newShare->setFixedSize(115, 30);
    controls.newShare->setBGStyleSheet(
            QStringLiteral("ShareScreenButton{}"),
            QStringLiteral("ShareScreenButton{background-color: #3d85d7;border-radius: 4px;}"));

    controls.separator = new QLabel(parent);
    controls.separator->setFixedWidth(1);
    controls.separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    controls.separator->setStyleSheet(QStringLiteral("background-color:rgba(255,255,255,0.15)"));

    controls.clock = new QLabel(QStringLiteral("00:00:00"), parent);
    controls.clock->setObjectName(QStringLiteral("classClockLabel"));
    controls.clock->setFixedSize(70, 30);
    controls.clock->setStyleSheet(QStringLiteral("QLabel {color:white; border-radius:14px;}"));
    controls.clock->setAlignment(Qt::AlignCenter);

    controls.end = new QToolButton(parent);
    controls.end->setObjectName(QStringLiteral("endScreenshareButton"));
    controls.end->setText(screenshareControlsText("end"));
    controls.end->setFixedSize(70, 30);
    controls.end->setStyleSheet(
            QStringLiteral("QToolButton:hover{background-color:rgba(248,92,92,0.8);}QToolButton "
                           "{background-color:rgba(248,92,92,1); border-radius:%1px; "
                           "color:white;}QToolButton:checked{background-color:rgba(248,92,92,1);}"
                           "QToolButton:pressed{background-color:rgba(248,92,92,1);}QToolButton { "
                           "background-position:center; width: %2px; height:%3px;}")
                    .arg(QStringLiteral("15"), QStringLiteral("70"), QStringLiteral("30")));

    controls.pullDown = new QToolButton(parent);
    controls.pullDown->setObjectName(QStringLiteral("pullDownButton"));
    controls.pullDown->setFixedSize(20, 20);
    controls.pullDown->setStyleSheet(
            QStringLiteral("QToolButton {image: url(':/icon/images/screenshare/%1.png'); "
                           "background-color:transparent; border-top-left-radius:0px;"
                           "border-top-right-radius:0px;border-bottom-left-radius:4px;"
                           "border-bottom-right-radius:4px;}QToolButton { "
                           "background-position:center; width: %2px; height:%3px;}")
                    .arg(QStringLiteral("pulldown"), QStringLiteral("20"), QStringLiteral("20")));
    controls.pullDown->hide();

    for (QWidget *control : {static_cast<QWidget *>(controls.computerSound),
                             static_cast<QWidget *>(controls.newShare),
                             static_cast<QWidget *>(controls.separator),
                             static_cast<QWidget *>(controls.clock),
                             static_cast<QWidget *>(controls.end),
                             static_cast<QWidget *>(controls.pullDown)})
        layout->addWidget(control);
    return controls;
}

void ScreenshareControls::updateButtonImages(bool soundOn) const
{
    if (!newShare)
        return;
    setOneImage(newShare, QStringLiteral(":/icon/images/screenshare/newshare_normal.png"));
    updateComputerSoundIcon(soundOn);
}

void ScreenshareControls::updateComputerSoundIcon(bool on) const
{
    if (!computerSound)
        return;
    setOneImage(computerSound,
                on ? QStringLiteral(":/icon/images/screenshare/soundopen_normal.png")
                   : QStringLiteral(":/icon/images/screenshare/soundclose_normal.png"));
}

void ScreenshareControls::showExpanded(bool expanded, bool soundOffered) const
{
    computerSound->setVisible(expanded && soundOffered);
    for (QWidget *control : {static_cast<QWidget *>(newShare),
                             static_cast<QWidget *>(separator),
                             static_cast<QWidget *>(clock),
                             static_cast<QWidget *>(end)})
        control->setVisible(expanded);
    pullDown->setVisible(!expanded);
}

QString formatClassClock(int seconds)
{
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

ShareScreenButton *createShareScreenButton(QWidget *parent, const QString &text)
{
    auto *button = new ShareScreenButton(parent);
    button->setText(text);
    return button;
}
