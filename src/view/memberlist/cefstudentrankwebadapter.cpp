#include "view/memberlist/cefstudentrankwebadapter.h"

#include "view/memberlist/studentrankdatas.h"

CefStudentRankWebAdapter::CefStudentRankWebAdapter(CefWebView *view, QString jsObjectName)
    : CefWebAdapter(view, jsObjectName)
{
    Register(
            jsObjectName.toStdString(),
            "getStudentRankDetails",
            [](const QList<QVariant> &, std::string &result) {
                result = getStudentRankDatas()->toJsonStr().toStdString();
                return true;
            },
            false);
}

void CefStudentRankWebAdapter::initialize()
{
    if (m_connected) {
        notifyRewardReferredChangedThroughJS();
        return;
    }
    connect(getStudentRankDatas(),
            &StudentRankDatas::notifyRewardChanged,
            this,
            &CefStudentRankWebAdapter::onRewardChanged);
    m_connected = true;
}

QString CefStudentRankWebAdapter::getStudentRankDetails()
{
    return getStudentRankDatas()->toJsonStr();
}

void CefStudentRankWebAdapter::onRewardChanged()
{
    notifyRewardReferredChangedThroughJS();
}

void CefStudentRankWebAdapter::notifyRewardReferredChangedThroughJS()
{
    eval(QStringLiteral("window.clientAdapter.rewardChanged()"));
}
