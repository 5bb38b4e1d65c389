#include "modules/same_city_class/same_city_class_student_board.h"

#include "adapter/imsession/imsession.h"
#include "view/common/framebase.h"
#include "view/previewframe/corevideoframe.h"
#include "view/videocanvas/videocanvas.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSameCityStudent, "classdesk.samecity.student")

SameCityClassStudentBoard::SameCityClassStudentBoard(QWidget *parent)
    : LargeGroupClassStudentClassBoard(parent)
{
    setMainStreamMode(true);
}

void SameCityClassStudentBoard::setup()
{
    // The session obeys the switch only from the class's teacher.
    if (ImSession::imSession)
        connect(ImSession::imSession,
                &ImSession::signal_onSetMainStreamVisible,
                this,
                &SameCityClassStudentBoard::onMainStreamChange,
                Qt::UniqueConnection);
    LargeGroupClassStudentClassBoard::setup();
}

void SameCityClassStudentBoard::onMainStreamChange(bool status)
{
    switchMainstreamToCoreVideo(status);
}

void SameCityClassStudentBoard::switchMainstreamToCoreVideo(bool show)
{
    qCInfo(lcSameCityStudent) << "switchMainstreamToCoreVideo" << show;
    ClassBoard::switchMainstreamToCoreVideo(show);
    if (!show) {
        flipContentToSlide();
        return;
    }
    flipContentToVideo();
    if (!m_coreVideoFrame || !m_mainStreamCanvas || !m_mainStreamFrame)
        return;
    const QRect core(m_coreVideoFrame->mapTo(this, QPoint(0, 0)), m_coreVideoFrame->size());
    m_mainStreamCanvas->setGeometry(core);
    // The loading background is a floating frame: screen coordinates.
    m_mainStreamFrame->setGeometry(
            QRect(m_coreVideoFrame->mapToGlobal(QPoint(0, 0)), m_coreVideoFrame->size()));
    m_mainStreamCanvas->show();
    m_mainStreamFrame->show();
}
