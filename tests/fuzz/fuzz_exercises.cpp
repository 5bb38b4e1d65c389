// Fuzzes what an exercise client reads from outside: the exercise messages of
// the class, and the homework-status service's reply. The first byte picks
// which; the rest is the text, as UTF-8.
#include "clientcontext.h"
#include "fuzzsupport.h"
#include "model/user.h"
#include "view/exercises/exercisesimsession.h"
#include "view/exercises/exercisesmanager.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

struct Setup
{
    Setup()
    {
        qInstallMessageHandler(quiet);
        ClientContext::clientContext = &context;
        context.currentUser = &user;
        context.setNimboMsg(QStringLiteral(R"({"student_id":2002})"));
        ExercisesManager::instance()->getStatusUrl(QString());
    }

    int argc = 1;
    char name[6] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    ClientContext context;
    User user{QStringLiteral(R"({"id":"2002","type":"student","token":"t"})")};
};

const ExercisesDocumentCmd *documentOf(const ExercisesMessage &message)
{
    return dynamic_cast<const ExercisesDocumentCmd *>(message.command());
}

// Whatever command was read writes out and reads back the same.
void checkMessage(const QString &text)
{
    ExercisesMessage first;
    first.fromJsonStr(text);
    if (!first.command())
        return;
    const QString written = first.toJsonStr();
    ExercisesMessage second;
    second.fromJsonStr(written);
    if (!second.command() || second.command()->cmd != first.command()->cmd
        || second.toJsonStr() != written)
        std::abort();
    const ExercisesDocumentCmd *before = documentOf(first);
    const ExercisesDocumentCmd *after = documentOf(second);
    if (bool(before) != bool(after) || (before && before->strcmd != after->strcmd))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data + 1, size - 1));
    // Qt's own parser leaks on objects that repeat a key: not ours to find.
    if (FuzzSupport::hasDuplicateJsonKeys(text))
        return 0;
    if (data[0] & 1) {
        checkMessage(text);
    } else {
        ExercisesManager *manager = ExercisesManager::instance();
        manager->slot_getFinished(QStringLiteral("ExercisesgetStatus"), text);
        manager->stopTimer();
        // The hand-overs it queued run now, so none piles up.
        QCoreApplication::processEvents();
    }
    return 0;
}
