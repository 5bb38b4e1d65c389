// An encrypted client log read back, as the log upload and the tests read
// it: any content, cut or damaged anywhere.
#include "fuzzsupport.h"
#include "utils/clientlog/encryptor.h"
#include "utils/clientlog/logfilereader.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Encryptor *const cipher = [] {
        auto *encryptor = new Encryptor;
        // The key of the seed corpus.
        encryptor->setKey(QByteArray::fromHex("3c4fcf098815f7aba6d2ae2816157e2b"));
        encryptor->init();
        return encryptor;
    }();
    QString text;
    QString error;
    const bool whole = decryptLogRecords(FuzzSupport::bytes(data, size), *cipher, &text, &error);
    if (whole != error.isEmpty())
        FuzzSupport::fail("the reader's result and its error disagree", error);
    return 0;
}
