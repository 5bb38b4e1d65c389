#include "enginelogfile.h"

#include "testenvironment.h"
#include "utils/log4z/log4z.h"

#include <QDirIterator>

namespace EngineLogFile {

namespace {
const QString folderName = QStringLiteral("sdklog");
} // namespace

bool start()
{
    using namespace zsummer::log4z;
    ILog4zManager *engineLog = ILog4zManager::getInstance();
    engineLog->setLoggerDisplay(LOG4Z_MAIN_LOGGER_ID, false);
    const QByteArray folder = (TestEnvironment::freshDir(folderName) + '/').toLocal8Bit();
    engineLog->setLoggerPath(LOG4Z_MAIN_LOGGER_ID, folder.constData());
    return engineLog->start();
}

QByteArray stopAndRead()
{
    zsummer::log4z::ILog4zManager::getInstance()->stop();
    QByteArray written;
    QDirIterator files(
            TestEnvironment::root() + '/' + folderName, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        written += TestEnvironment::readFile(files.next());
    return written;
}

} // namespace EngineLogFile
