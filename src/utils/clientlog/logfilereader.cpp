#include "logfilereader.h"

#include "utils/clientlog/FileWriter.h"
#include "utils/clientlog/encryptor.h"
#include "utils/utility.h"

#include <QtEndian>

bool decryptLogRecords(const QByteArray &content,
                       const Encryptor &encryptor,
                       QString *text,
                       QString *error)
{
    constexpr int headerBytes = sizeof(qint32);
    int offset = 0;
    while (offset < content.size()) {
        const int left = content.size() - offset;
        const qint32 length
                = left < headerBytes ? -1 : qFromBigEndian<qint32>(content.constData() + offset);
        if (length < 0 || length > FileWriter::MaxRecordLength || length > left - headerBytes) {
            if (error)
                *error = QStringLiteral("no whole record at byte %1").arg(offset);
            return false;
        }
        const QByteArray data = content.mid(offset + headerBytes, length);
        text->append(length % 16 == 0 ? encryptor.aesDecryptByteArrayInner(data)
                                      : fromUtf8Str(data.constData(), data.size()));
        offset += headerBytes + length;
    }
    return true;
}
