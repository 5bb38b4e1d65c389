#pragma once

#include "adapter/imsession/imsessiontoolbase.h"

#include <QString>

// Relays the script commands of interactive courseware pages (api
// "jspenetrate") between the participants; the relay itself comes with the
// web class tools.
class CourswareJsPenetrateImSession : public ImSessionToolBase
{
    Q_OBJECT

public:
    using ImSessionToolBase::ImSessionToolBase;

    QString getApiName() const override { return QStringLiteral("jspenetrate"); }

Q_SIGNALS:
    void
    signal_getjspenetratecmd(const QString &docId, int pageId, int stepId, const QString &script);
};
