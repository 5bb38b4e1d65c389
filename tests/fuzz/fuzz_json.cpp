// The JSON reader every message, record and reply goes through: parses the
// input and reads each member with a getter chosen by the member's name, so
// that every getter meets every kind of value.
#include "fuzzsupport.h"
#include "utils/json.h"

#include <QtGlobal>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    if (FuzzSupport::hasDuplicateJsonKeys(text))
        return kRejectInput;
    Json reader(text);
    const QHash<QString, QString> members = reader.toHash();
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        const QString &key = it.key();
        if (!reader.contains(key))
            FuzzSupport::fail("a member of toHash() is not contained", key);
        switch (qHash(key) % 10) {
        case 0:
            reader.getString(key);
            break;
        case 1:
            reader.getInt(key, -1);
            break;
        case 2:
            reader.getInt64(key, -1);
            break;
        case 3:
            reader.getDouble(key, -1);
            break;
        case 4:
            reader.getUint(key);
            break;
        case 5:
            reader.getDateTime(key);
            break;
        case 6:
            reader.getArray(key);
            break;
        case 7:
            reader.getVariant(key);
            break;
        case 8:
            reader.getObjectAsString(key);
            break;
        default:
            Json::getValueString(QJsonValue(it.value()));
            break;
        }
    }
    // A getter takes its key out: reading twice gives the default.
    for (const QString &key : members.keys()) {
        reader.getString(key);
        if (reader.contains(key))
            FuzzSupport::fail("a key read stays in the object", key);
    }
    return 0;
}
