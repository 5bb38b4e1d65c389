#include "classstatusframe.h"

#include "clientcontext.h"
#include "headviewcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/templatefill.h"
#include "view/common/flickermanager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

const QString kRecordingGroup = QStringLiteral("recordingView");
const QString kZeroTime = QStringLiteral("00 : 00 : 00");
constexpr int kClassStatusFrameTickMs = 1000;
using headview::kLessonTypeExperience;

} // namespace

ClassStatusFrame::ClassStatusFrame(QWidget *parent)
    : QFrame(parent)
    , m_clockLabel(new QLabel(this))
    , m_recordingLabel(new QLabel(this))
{
    m_clockLabel->setObjectName(QStringLiteral("clockLabel"));
    m_recordingLabel->setObjectName(QStringLiteral("onRecordingLabel"));
    setup();
    FlickerManager::createFlickerManager(kRecordingGroup, kClassStatusFrameTickMs);
}

void ClassStatusFrame::setup()
{
    setFixedWidth(200);
    m_clockLabel->setText(kZeroTime);
    m_clockLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_clockLabel->setFixedHeight(16);
    m_clockLabel->setAlignment(Qt::AlignCenter);
    m_clockLabel->setStyleSheet(
            QStringLiteral("QLabel{color:rgba(255, 255, 255, 50%);font-size:14px;}"));
    m_recordingLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_recordingLabel->setFixedSize(16, 16);
    m_recordingLabel->move(10, 12);
    m_recordingLabel->setStyleSheet(QStringLiteral("QLabel { background: transparent; image: "
                                                   "url(':icon/images/icon_recording_dot.png');}"));

    // The audience of an experience lesson gets the labels where they stand.
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    const User *user = context ? context->currentUser.data() : nullptr;
    if (entry && entry->lessonType == kLessonTypeExperience && !(user && user->isTeacher()))
        return;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_recordingLabel, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(m_clockLabel, 0, Qt::AlignVCenter);
}

void ClassStatusFrame::classStart(const ClassEntry *entry)
{
    // The clock writes the elapsed time back into the record it was handed.
    m_currentClass = const_cast<ClassEntry *>(entry);
    if (!entry) {
        if (m_clockTimer) {
            m_clockTimer->stop();
            updateClockLabel();
        }
        return;
    }
    m_elapsedSeconds = entry->elapsedSeconds;
    if (!m_clockTimer) {
        m_clockTimer = new QTimer(this);
        m_clockTimer->setInterval(qMax(1, qRound(kClassStatusFrameTickMs * m_timeScale)));
        connect(m_clockTimer, &QTimer::timeout, this, &ClassStatusFrame::updateClockLabel);
    }
    m_clockTimer->start();
}

void ClassStatusFrame::updateClockLabel()
{
    if (!m_currentClass) {
        m_elapsedSeconds = 0;
        m_clockLabel->setText(kZeroTime);
        return;
    }
    ++m_elapsedSeconds;
    m_currentClass->elapsedSeconds = m_elapsedSeconds;
    showTime(m_elapsedSeconds);
}

void ClassStatusFrame::showTime(int seconds)
{
    m_clockLabel->setText(QStringLiteral("%1 : %2 : %3")
                                  .arg(ns_utils::twoDigits(seconds / 3600),
                                       ns_utils::twoDigits((seconds % 3600) / 60),
                                       ns_utils::twoDigits(seconds % 60)));
}

void ClassStatusFrame::classEnd(const ClassEntry *)
{
    if (m_clockTimer)
        m_clockTimer->stop();
}

void ClassStatusFrame::reset()
{
    if (m_clockTimer)
        m_clockTimer->stop();
    m_clockLabel->setText(kZeroTime);
}

void ClassStatusFrame::classStatusUpdated(const ClassEntry *entry)
{
    if (!entry)
        return;
    if (entry->status == kClassWaiting || entry->status == kClassOngoing)
        show();
    else if (m_clockLabel->text() == kZeroTime)
        // A class that ended after running keeps its final time.
        hide();
}

void ClassStatusFrame::RecordStart()
{
    if (m_recording)
        return;
    m_recording = true;
    m_recordingLabel->show();
    FlickerManager::getFlickerManager(kRecordingGroup)->registerFlickWidget(m_recordingLabel);
}

void ClassStatusFrame::RecordStop()
{
    if (!m_recording)
        return;
    m_recording = false;
    m_recordingLabel->hide();
    FlickerManager::getFlickerManager(kRecordingGroup)->unregisterFlickWidget(m_recordingLabel);
}

void ClassStatusFrame::RecordVisible(bool visible)
{
    m_recordingLabel->setVisible(visible);
}
