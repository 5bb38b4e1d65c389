#include "maintest.h"

#include "clientcontext.h"
#include "utils/utility.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMainTest, "classdesk.startup")

void maintest()
{
    qCDebug(lcMainTest) << "after client context init";
    testSwitchOpen();
}

void testSwitchOpen()
{
    if (isConfigTestEvniornment()
        || (ClientContext::clientContext
            && ClientContext::clientContext->getParameter(QStringLiteral("generatedemodata"))
                       == QLatin1String("1")))
        g_test_generatedemoinfo = true;
}
