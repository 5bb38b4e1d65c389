// The teacher's documents and the online-document commands. Not built yet:
// every operation keeps the base's behaviour or does nothing.

#include "view/classboard/teacherclassboard.h"

void TeacherClassBoard::openDoc(const QString &, const QString &, const QStringList &) {}

void TeacherClassBoard::openNewDoc(const QString &, const QString &, const QString &) {}

void TeacherClassBoard::newWhiteBoard() {}

void TeacherClassBoard::newDefaultWhiteBoard() {}

void TeacherClassBoard::initRecoverDoc() {}

void TeacherClassBoard::recoverOpenDefaultDoc() {}

void TeacherClassBoard::updateTabbar() {}

void TeacherClassBoard::slot_setCurrentTab(const QString &) {}

void TeacherClassBoard::slot_tabClose(const QString &) {}

void TeacherClassBoard::onDocOpened(DocItem *) {}

void TeacherClassBoard::slidePageFlipped(const QString &, int, int) {}

void TeacherClassBoard::slidePageScrolled(const QString &, int, double) {}

void TeacherClassBoard::onSlideMouseMove(int, QPoint, QSize) {}

void TeacherClassBoard::slot_jspenetratecmd(
        const QString &, int, int, const QString &, const QString &)
{}

void TeacherClassBoard::slot_receivejspenetratecmd(const QString &strdocid,
                                                   int ipageid,
                                                   int istepid,
                                                   const QString &strcmd)
{
    ClassBoard::slot_receivejspenetratecmd(strdocid, ipageid, istepid, strcmd);
}

void TeacherClassBoard::onRecivedOnlineDocCmd(const QString &, const QString &) {}

void TeacherClassBoard::slot_notifyOpenDocType(int) {}

void TeacherClassBoard::slot_docManagerOpenNewDoc() {}

void TeacherClassBoard::slot_beforeChangeDocPage() {}

void TeacherClassBoard::closeIsolatedDocs() {}

SlideAdapter *TeacherClassBoard::getCurrentDocAdapter()
{
    return nullptr;
}

void TeacherClassBoard::onScribbleStatusChanged(bool) {}
