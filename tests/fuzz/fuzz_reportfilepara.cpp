// The upload parameters the reporter program reads from its message and from
// the upload-info file: read, written back and read again, they must stay.
#include "fuzzsupport.h"
#include "utils/filecollector/reportfilepara.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

namespace {

bool sameContent(const ReportFilePara &a, const ReportFilePara &b)
{
    return a.toJsonStr() == b.toJsonStr();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    if (FuzzSupport::hasDuplicateJsonKeys(bytes))
        return kRejectInput;

    ReportFilePara fromMessage;
    fromMessage.fromJson(QString::fromUtf8(bytes));
    fromMessage.isValide();
    // The text form may normalise what came in (replacement characters for
    // broken text), but once written it reads back unchanged.
    ReportFilePara written;
    written.fromJson(fromMessage.toJsonStr());
    ReportFilePara again;
    again.fromJson(written.toJsonStr());
    if (!sameContent(written, again))
        FuzzSupport::fail("the JSON form does not read back", written.toJsonStr());

    ReportFilePara fromFile;
    if (!fromFile.fromFile(FuzzSupport::scratchFile(bytes)))
        FuzzSupport::fail("the upload-info file cannot be read");
    if (fromFile.searchLog != QLatin1String("0") || !fromFile.fileDir.isEmpty()
        || fromFile.noUpload != QLatin1String("0")) {
        FuzzSupport::fail("the file's forced fields are not forced", fromFile.toJsonStr());
    }
    const QString path = FuzzSupport::scratchFile({});
    if (!fromFile.toFile(path))
        FuzzSupport::fail("the upload-info file cannot be written");
    ReportFilePara reread;
    if (!reread.fromFile(path) || !sameContent(fromFile, reread))
        FuzzSupport::fail("the upload-info file does not read back", fromFile.toJsonStr());
    return 0;
}
