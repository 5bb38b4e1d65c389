#include "docmanager/mutidocmanager.h"

#include "clientcontext.h"
#include "model/classentry.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

QString MutiDocManager::makeDocID(DocType::Type type, const QString &path)
{
    Q_UNUSED(type)
    const ClientContext *context = ClientContext::clientContext;
    const QString classId
            = context && context->currentClass ? context->currentClass->getClassId() : QString();
    QString text = QStringLiteral("%1_%2").arg(path, classId);
    // The classic whiteboard service keeps a drawing context per container.
    if (!context || !context->useNewScribble())
        text += QLatin1Char('_') + QString::number(QRandomGenerator::global()->bounded(RAND_MAX));
    return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
