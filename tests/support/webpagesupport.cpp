#include "webpagesupport.h"

#include "modules/cef-web-adapter/cefwebadapter.h"

#include <QTest>

QVariant evalInPage(CefWebAdapter *adapter, const QString &expression)
{
    QVariant value;
    bool answered = false;
    adapter->evalAsync(expression, [&](const QVariant &result) {
        value = result;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 60000))
        qWarning("evalInPage: no answer from the page");
    return value;
}
