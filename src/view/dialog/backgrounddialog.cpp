#include "backgrounddialog.h"
#include "utils/viewutility/translucency.h"

#include <QPainter>

BackgroundDialog::BackgroundDialog(QWidget *parent)
    : QDialog(parent)
    , m_background(cardImage())
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);
}

QString BackgroundDialog::cardImage()
{
    return QStringLiteral(":/bkg/images/bg_dialog_shadow.png");
}

void BackgroundDialog::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    m_background.paint(painter, rect());
}
