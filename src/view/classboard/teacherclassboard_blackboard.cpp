// Saving blackboards as pictures and PDF files. Not built yet: every
// operation keeps the base's behaviour or does nothing.

#include "view/classboard/teacherclassboard.h"

#include "notificationcenter.h"

#include <QPixmap>

namespace {

const int kSerializationTickMs = 2000;

} // namespace

void TeacherClassBoard::slot_saveSingleBlackBoard() {}

void TeacherClassBoard::slot_saveAllBlackBoard() {}

void TeacherClassBoard::saveBlackBoardForExercises(const QString &) {}

void TeacherClassBoard::saveBlackBoardToCache(bool) {}

void TeacherClassBoard::saveAllBlackBoardHelper() {}

QString TeacherClassBoard::showSaveBlackBoardDirDlg(bool &accepted, QString &)
{
    accepted = false;
    return QString();
}

QString TeacherClassBoard::getPDFileName(const QString &, bool)
{
    return QString();
}

bool TeacherClassBoard::getBlackboardWritingCacheDir(const QString &, QString &, QString &)
{
    return false;
}

bool TeacherClassBoard::getSaveFilePath(const QString &, int, QString &, QString &, QString &)
{
    return false;
}

void TeacherClassBoard::saveImageToFile(
        const QString &, const QString &, const QString &, int, QPixmap &, std::shared_ptr<QPixmap>)
{}

bool TeacherClassBoard::readBlackboardWritingIndexToFile(QString &)
{
    return false;
}

bool TeacherClassBoard::saveBlackboardWritingIndexToFile(QString &)
{
    return false;
}

void TeacherClassBoard::combineSinglePagePPTAndScribble(const QString &, int) {}

void TeacherClassBoard::showSaveBlackBoardWritingRetryDlg() {}

void TeacherClassBoard::scribbleInit()
{
    ClassBoard::scribbleInit();
}

void TeacherClassBoard::startSerializationThread()
{
    if (m_serializationTimerId != 0)
        killTimer(m_serializationTimerId);
    m_serializationTimerId = startTimer(kSerializationTickMs, Qt::CoarseTimer);
    NotificationCenter *hub = NotificationCenter::instance();
    disconnect(hub,
               &NotificationCenter::signal_saveSerializedScribbleData,
               this,
               &TeacherClassBoard::saveScribbleSerializedData);
    connect(hub,
            &NotificationCenter::signal_saveSerializedScribbleData,
            this,
            &TeacherClassBoard::saveScribbleSerializedData);
}

void TeacherClassBoard::saveScribbleSerializedData(const QString &,
                                                   const QString &,
                                                   const QString &)
{}
