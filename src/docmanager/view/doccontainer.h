#pragma once

#include <QObject>

class DocItem;

/*
 * The unit the document manager keeps per document. Not built yet: it holds
 * no document.
 */
class DocContainer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    DocItem *doc() const { return nullptr; }
};
