#include "modules/cef-web-adapter/cef_dice_web_adapter.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcDiceAdapter, "classdesk.webadapter.dice")

namespace {

bool isDieFace(int number)
{
    return number >= 1 && number <= 6;
}

// The page's function name goes into a script: nothing but an identifier.
bool isScriptIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$.]*$"));
    return identifier.match(name).hasMatch();
}

} // namespace

CefDiceWebAdapter::CefDiceWebAdapter(CefWebView *view, QString jsObjectName)
    : CefWebAdapter(view, jsObjectName)
{}

void CefDiceWebAdapter::setDiceNumber(int number)
{
    qCInfo(lcDiceAdapter) << "CefDiceWebAdapter::setDiceNumber:" << number;
    if (!m_callbackName.isEmpty()) {
        notifyDiceNumberToPage(number);
        return;
    }
    qCInfo(lcDiceAdapter) << "CefDiceWebAdapter::setDiceNumber,callback is not ready,just cache";
    m_cachedNumber = number;
}

void CefDiceWebAdapter::notifyDiceNumberToPage(int number)
{
    if (!isDieFace(number) || m_callbackName.isEmpty()) {
        qCInfo(lcDiceAdapter)
                << "CefDiceWebAdapter::notifyDiceNumberToPage:may be callback is not set yet:"
                << number;
        return;
    }
    m_cachedNumber = 0;
    const QString script = QStringLiteral("%1(%2)").arg(m_callbackName, QString::number(number));
    qCInfo(lcDiceAdapter).noquote() << "CefDiceWebAdapter:eval js:" << script;
    eval(script);
}

void CefDiceWebAdapter::setCallback(QString callbackName)
{
    qCInfo(lcDiceAdapter).noquote() << "CefDiceWebAdapter::setCallback:" << callbackName;
    if (!isScriptIdentifier(callbackName)) {
        qCWarning(lcDiceAdapter).noquote()
                << "CefDiceWebAdapter::setCallback: not a function name:" << callbackName;
        return;
    }
    m_callbackName = callbackName;
    if (isDieFace(m_cachedNumber))
        notifyDiceNumberToPage(m_cachedNumber);
}

void CefDiceWebAdapter::userClick(QString state)
{
    if (state == QLatin1String("animationrunning"))
        emit signal_userClick(false);
    else if (state == QLatin1String("animationstop"))
        emit signal_userClick(true);
    else
        qCWarning(lcDiceAdapter).noquote()
                << "CefDiceWebAdapter::userClick state is wrong:" << state;
}
