#pragma once

#include "docmanager/doctype.h"

#include <QObject>
#include <QString>

/*
 * The documents open in the class room. So far only the naming of documents:
 * the containers, opening and closing come with the documents.
 */
class MutiDocManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The id of the document at path in the current class: the same on every
    // machine with the new whiteboard service, a fresh one per call with the
    // classic service. The type does not take part.
    static QString makeDocID(DocType::Type type, const QString &path);
};
