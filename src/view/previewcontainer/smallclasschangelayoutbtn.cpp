#include "view/previewcontainer/smallclasschangelayoutbtn.h"

#include "view/common/uisettings.h"

#include <QPushButton>

SmallclassChangeLayoutBtn::SmallclassChangeLayoutBtn(QWidget *parent)
    : TransparentButtonWidget(parent)
{
    const UISettings *texts = UISettings::soleInstance();
    caption = texts->getString(QStringLiteral("smallclassLayout6_1")) + QLatin1Char('\n')
              + texts->getString(QStringLiteral("smallclassLayout6_2"));
}

void SmallclassChangeLayoutBtn::Init(int width, int height, bool underline)
{
    const QString style = QStringLiteral("QPushButton{background-color:transparent;color:#ffffff;"
                                         "font: 12px\"Microsoft YaHei UI\";"
                                         "border-bottom:%1px solid #0fffffff;}")
                                  .arg(underline ? 1 : 0);
    QPushButton *flat = createButton(QSize(width, height), style);
    flat->setFlat(true);
    flat->setText(caption);
}
