#include "view/memberlist/tabbtnmemberlistview.h"

#include "view/common/uisettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kPlainStyle = QStringLiteral("QPushButton {color:#ffffff};");
const QString kTabBtnMemberListViewSelectedStyle
        = QStringLiteral("QPushButton {color:rgba(82,128,251,255)};");
} // namespace

TabBtnMemberListView::TabBtnMemberListView(QWidget *parent)
    : QFrame(parent)
{}

void TabBtnMemberListView::setup()
{
    if (m_tabButton)
        return;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);

    m_tabButton = new QPushButton(this);
    m_tabButton->setObjectName(QStringLiteral("lg_cls_exp_frm_member_tab"));
    m_tabButton->setText(
            UISettings::soleInstance()->getString(QStringLiteral("memberListTitleTab")).arg(0));
    m_tabButton->setStyleSheet(kPlainStyle);
    m_tabButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(m_tabButton, &QPushButton::clicked, this, &TabBtnMemberListView::slotButtonClicked);
    row->addWidget(m_tabButton);
    row->addSpacing(3 * m_scale);

    // The dot sits right of the text, a little above the middle.
    auto *dotColumn = new QVBoxLayout;
    dotColumn->setContentsMargins(0, 0, 0, 0);
    dotColumn->setSpacing(0);
    dotColumn->addStretch(1);
    dotColumn->addSpacing(2 * m_scale);
    m_redDot = new QLabel(this);
    m_redDot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_redDot->setFixedSize(6 * m_scale, 6 * m_scale);
    m_redDot->setObjectName(QStringLiteral("tab_memberlist_red_dot"));
    m_redDot->setStyleSheet(QStringLiteral(
            "QLabel#tab_memberlist_red_dot{border-image: url(:/icon/images/red_dot.png);}"));
    m_redDot->hide();
    dotColumn->addWidget(m_redDot);
    dotColumn->addStretch(2);
    row->addLayout(dotColumn);
    row->addStretch(1);
    m_tabSelected = false;
}

void TabBtnMemberListView::setMemberCoutText(const QString &text)
{
    if (m_tabButton)
        m_tabButton->setText(text);
}

QString TabBtnMemberListView::memberCountText() const
{
    return m_tabButton ? m_tabButton->text() : QString();
}

void TabBtnMemberListView::setBtnSelect(bool select)
{
    if (m_tabButton)
        m_tabButton->setStyleSheet(select ? kTabBtnMemberListViewSelectedStyle : kPlainStyle);
    m_tabSelected = select;
}

void TabBtnMemberListView::displayRedDotTip(bool show)
{
    if (m_redDot)
        m_redDot->setVisible(show);
}

bool TabBtnMemberListView::isRedDotShown() const
{
    return m_redDot && !m_redDot->isHidden();
}

void TabBtnMemberListView::slotButtonClicked(bool)
{
    Q_EMIT sigMemberlistTabClicked(true);
}
