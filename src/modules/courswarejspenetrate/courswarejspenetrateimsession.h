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

    // Sends a courseware page's script command for docId to target (the
    // roles or a user). The relay comes with the web class tools; until
    // then nothing is sent.
    void jspenetrate(const QString &docId,
                     int pageId,
                     int stepId,
                     const QString &script,
                     const QString &target)
    {
        Q_UNUSED(docId)
        Q_UNUSED(pageId)
        Q_UNUSED(stepId)
        Q_UNUSED(script)
        Q_UNUSED(target)
    }

Q_SIGNALS:
    void
    signal_getjspenetratecmd(const QString &docId, int pageId, int stepId, const QString &script);
};
