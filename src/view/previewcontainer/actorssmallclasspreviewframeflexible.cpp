#include "view/previewcontainer/actorssmallclasspreviewframeflexible.h"

#include "clientcontext.h"

#include <QHBoxLayout>

ActorsSmallClassPreviewFrameFlexible::ActorsSmallClassPreviewFrameFlexible(QWidget *parent)
    : Actors1vsNPreviewFrame(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pFrame5 = new QFrame;
    m_pFrame5->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_pFrame5);
    m_pMainRowLayout = new QHBoxLayout(m_pFrame5);
    m_pMainRowLayout->setSpacing(10);
    m_pMainRowLayout->setContentsMargins(0, 0, 0, 0);
}

void ActorsSmallClassPreviewFrameFlexible::setup()
{
    if (m_bSetup)
        return;
    const ClientContext *context = ClientContext::clientContext;
    const bool sixteen
            = context
              && context->localData.value(QStringLiteral("smallClassLayout")) == QLatin1String("0");
    m_nLayoutType = sixteen ? 0 : 1;
    m_bSetup = true;
}

void ActorsSmallClassPreviewFrameFlexible::reset()
{
    m_bSetup = false;
}
