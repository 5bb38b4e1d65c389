#include "serializationcenter.h"

serializationCenter *getSerializationCenter()
{
    static serializationCenter *const store = new serializationCenter;
    return store;
}
