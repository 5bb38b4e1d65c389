// The phone token a request's bearer header carries to the class server's
// phone upload: any text, checked against one class. Besides crashes it
// checks the token's one promise: a text is taken only when it is the very
// token made for its user and that class.
#include "fuzzsupport.h"
#include "phonetokens.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const PhoneTokens tokens(QByteArray("the fuzz target's own key"));
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const QString classId = QStringLiteral("3001");
    const QString userId = tokens.userOf(text, classId);
    if (!userId.isEmpty() && tokens.tokenFor(classId, userId) != text)
        std::abort();
    // What is taken for one class is no token for another.
    if (!userId.isEmpty() && !tokens.userOf(text, QStringLiteral("3002")).isEmpty())
        std::abort();
    return 0;
}
