#include "view/memberlist/memberlistwebview.h"

#include "model/largeclassstudentinfo.h"

MemberListWebView::MemberListWebView(QWidget *parent)
    : QFrame(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QToolTip {background-color:white; color: black;}"));
}

bool MemberListWebView::initialize()
{
    m_initialized = true;
    return true;
}

int MemberListWebView::getMemberCount() const
{
    return LargeClassStudentInfo::instance()->getOnlineStudentCount();
}
