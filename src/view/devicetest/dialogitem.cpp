#include "dialogitem.h"

#include "clientcontext.h"
#include "utils/soundflower/soundflowerloader.h"
#include "view/common/uisettings.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

int DialogItem::checkIntervalMs = 1000;
int DialogItem::checksMade = 0;

namespace {

QString dialogItemText(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

const char kStepStyle[] = "color: #262626";
const int kStepHeight = 17;
const int kPageHeight = 1911;

} // namespace

DialogItem::DialogItem(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    const QString language = ClientContext::clientContext
                                     ? ClientContext::clientContext->getLanguage()
                                     : QStringLiteral("ch");
    const QString image
            = QStringLiteral(":/icon/images/soundflower/soft_install_step%1_") + language;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 38, 50);
    column->setSpacing(0);
    column->addWidget(
            createStepItem(dialogItemText("soundflowerinstallTipTitle"), Qt::AlignLeft, 16));
    column->addSpacing(49);
    const struct
    {
        int width;
        int height;
        const char *stepKey;
    } steps[] = {{226, 286, "soundflowerinstallTipStep1"},
                 {668, 598, "soundflowerinstallTipStep2"},
                 {664, 569, "soundflowerinstallTipStep3"}};
    int number = 1;
    for (const auto &step : steps) {
        column->addLayout(createImageItem(image.arg(number++), step.width, step.height));
        column->addSpacing(20);
        column->addWidget(createStepItem(dialogItemText(step.stepKey), Qt::AlignHCenter, 14));
        column->addSpacing(49);
    }

    auto *ok = new QPushButton(dialogItemText("ok"), this);
    ok->setObjectName(QStringLiteral("okBtn"));
    ok->setFixedSize(160, 40);
    ok->setEnabled(false);
    ok->setStyleSheet(QStringLiteral(
            "QPushButton{border-radius: 6px;color:#ffffff;background:#5fa2ee;font-size:14px;} "
            "QPushButton:hover {background:#84beff;} QPushButton:pressd "
            "{background:#5088c8;}QPushButton:disabled{background:grey;}"));
    connect(ok, SIGNAL(clicked(bool)), parent, SLOT(ok()));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(ok);
    row->addStretch();
    column->addLayout(row);
    // Taller texts make the page taller; the scroll area shows all of it.
    setFixedHeight(qMax(kPageHeight, column->minimumSize().height()));

    connect(m_timer, &QTimer::timeout, this, &DialogItem::checkTimer);
    m_timer->start(checkIntervalMs);
}

QLabel *DialogItem::createStepItem(QString text, Qt::Alignment alignment, int pixelSize)
{
    auto *label = new QLabel(text, this);
    label->setStyleSheet(QLatin1String(kStepStyle));
    label->setAlignment(alignment);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    // 17 px, or as high as the text's lines need in the font at hand: a
    // lower label cuts the descenders off, and underscores with them, which
    // a command to type cannot lose.
    const int lines = text.count(QLatin1Char('\n')) + 1;
    label->setFixedHeight(qMax(kStepHeight, lines * QFontMetrics(font).lineSpacing()));
    return label;
}

QHBoxLayout *DialogItem::createImageItem(QString path, int width, int height)
{
    auto *label = new QLabel(this);
    label->setObjectName(QFileInfo(path).fileName());
    label->setFixedSize(width, height);
    label->setStyleSheet(QStringLiteral("border:2px solid #5ca0f1"));
    label->setPixmap(QPixmap(path));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(label);
    return row;
}

void DialogItem::checkTimer()
{
    auto *ok = findChild<QPushButton *>(QStringLiteral("okBtn"));
    if (!ok)
        return;
    ok->setEnabled(checksMade > 0 || SoundFLowerLoader::isSoundflowerLoaded());
    ++checksMade;
}
