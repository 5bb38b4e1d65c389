#include "scribble/windows/scribblecontext.h"

#include "notificationcenter.h"
#include "scribble/windows/scribbleroom.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/uisettings.h"

#include <QLoggingCategory>
#include <QPixmap>

Q_LOGGING_CATEGORY(lcScribbleContext, "classdesk.scribble")

namespace {

const int kScribbleContextToastMs = 3000;

// The engine's smart-pen news, as the user reads it.
void toastText(const char *key, const QString &penName = QString())
{
    QString text = UISettings::soleInstance()->getString(QLatin1String(key));
    if (!penName.isNull())
        text = text.arg(penName);
    makeToast(ToastTip_Auto, text, kScribbleContextToastMs);
}

} // namespace

bool ScribbleAreaCallBack::QueryInterface(int interfaceId, void **out)
{
    if (interfaceId != Scribble::Interface_AreaCallBack || !out)
        return false;
    *out = static_cast<Scribble::IAreaCallBack *>(this);
    return true;
}

int ScribbleAreaCallBack::Release()
{
    if (m_refCount <= 1) {
        m_refCount = 0;
        delete this;
        return 0;
    }
    return --m_refCount;
}

void ScribbleAreaCallBack::onRedoStateChanged(bool canRedo)
{
    if (m_context)
        emit m_context->signals_RedoStateChanged(canRedo);
}

void ScribbleAreaCallBack::onUndoStateChanged(bool canUndo)
{
    if (m_context)
        emit m_context->signals_UndoStateChanged(canUndo);
}

void ScribbleAreaCallBack::onEnterTextEdit()
{
    if (m_context)
        emit m_context->signals_EnterTextEdit();
}

void ScribbleAreaCallBack::onSmartpenConnect(const QString &name)
{
    if (m_context)
        toastText("smartpenConnected", name);
}

void ScribbleAreaCallBack::onSmartpenConnectFailed()
{
    if (m_context)
        toastText("smartpenConnectFailed");
}

void ScribbleAreaCallBack::onSmartpenDisconnect(const QString &name)
{
    if (m_context)
        toastText("smartpenDisconnected", name);
}

void ScribbleAreaCallBack::changeBtnToSelect()
{
    if (!m_context || !m_context->room())
        return;
    emit NotificationCenter::instance()->signal_scribbleToolChecked(
            m_context->room(), QStringLiteral("selectButton"), true);
}

ScribbleContext::ScribbleContext(const QString &docId, ScribbleRoom *room, Scribble::IArea *area)
    : m_docId(docId)
    , m_teacher(room && room->getRole() == Scribble::seatRole_Teacher)
    , m_pScribbleArea(area)
    , m_areaCallBack(new ScribbleAreaCallBack(this))
    , m_room(room)
{
    if (m_pScribbleArea)
        m_pScribbleArea->AddRef();
    m_areaCallBack->AddRef();
}

ScribbleContext::~ScribbleContext()
{
    if (m_bound)
        reset();
    m_areaCallBack->Release();
    if (Scribble::IArea *area = std::exchange(m_pScribbleArea, nullptr))
        area->Release();
}

void ScribbleContext::InitArea()
{
    if (!m_hostFrame) {
        m_hostFrame = new QFrame;
        m_hostFrame->setAttribute(Qt::WA_TranslucentBackground);
        m_hostFrame->hide();
    }
    if (m_bound) {
        resetSmartPenAdapter();
        if (!smartpenReconnect())
            qCInfo(lcScribbleContext) << "reconnect smart pen failed.";
        return;
    }
    if (!m_pScribbleArea)
        return;
    Scribble::IRoom *engineRoom = m_room ? m_room->engineRoom() : nullptr;
    if (engineRoom)
        engineRoom->AddRef();
    m_pScribbleArea->Init(m_areaCallBack, m_docId, engineRoom, m_hostFrame);
    if (engineRoom)
        engineRoom->Release();
    m_bound = true;
}

void ScribbleContext::attachToDrawArea(QFrame *frame)
{
    if (!frame) {
        if (m_hostFrame)
            m_hostFrame->hide();
        return;
    }
    InitArea();
    if (!m_hostFrame)
        return;
    m_hostFrame->setParent(frame);
    m_hostFrame->show();
    if (m_pScribbleArea)
        m_pScribbleArea->Attached();
}

void ScribbleContext::setDrawArea(int x, int y, int width, int height)
{
    QWidget *panel = m_hostFrame ? m_hostFrame->parentWidget() : nullptr;
    if (!panel || !m_pScribbleArea || width <= 0 || height <= 0)
        return;
    m_hostFrame->resize(panel->width(), panel->height());
    m_pScribbleArea->setDrawArea(x, y, width, height);
    qCInfo(lcScribbleContext).noquote()
            << QStringLiteral("\nScribbleContext whiteBoardPanel x,y,w,h %1,%2,%3,%4")
                       .arg(QString::number(panel->x()),
                            QString::number(panel->y()),
                            QString::number(panel->width()),
                            QString::number(panel->height()));
    qCInfo(lcScribbleContext).noquote() << QStringLiteral("ScribbleContext showArea w,h %1,%2")
                                                   .arg(QString::number(m_hostFrame->width()),
                                                        QString::number(m_hostFrame->height()));
    qCInfo(lcScribbleContext).noquote()
            << QStringLiteral("ScribbleContext scribbleArea w,y,w,h %1,%2,%3,%4")
                       .arg(QString::number(x),
                            QString::number(y),
                            QString::number(width),
                            QString::number(height));
}

void ScribbleContext::updateCanvasArea(int width, int height)
{
    if (m_pScribbleArea)
        m_pScribbleArea->updateCanvasArea(width, height);
}

void ScribbleContext::setScrollOffset(int offset)
{
    if (m_pScribbleArea)
        m_pScribbleArea->setScrollOffset(offset);
}

int ScribbleContext::getCanvasHeight()
{
    return m_pScribbleArea ? m_pScribbleArea->getCanvasHeight() : 0;
}

void ScribbleContext::ShowPage(int index)
{
    if (m_bound && m_pScribbleArea)
        m_pScribbleArea->ShowPage(index);
}

void ScribbleContext::hidePage(int index)
{
    if (m_pScribbleArea)
        m_pScribbleArea->hidePage(index);
}

void ScribbleContext::DestroyAllPages()
{
    if (m_bound && m_teacher && m_pScribbleArea)
        m_pScribbleArea->DestroyAllPages();
}

void ScribbleContext::setVisible(bool visible)
{
    if (m_bound && m_pScribbleArea && m_hostFrame)
        m_hostFrame->setVisible(visible);
}

void ScribbleContext::setCmdType(Scribble::CmdType command)
{
    if (m_bound && m_pScribbleArea)
        m_pScribbleArea->setCmdType(command);
}

bool ScribbleContext::getCmdState(Scribble::CmdType command)
{
    return m_bound && m_pScribbleArea && m_pScribbleArea->getCmdState(command);
}

void ScribbleContext::insertImage(const QString &path, bool flag)
{
    if (m_bound && m_pScribbleArea)
        m_pScribbleArea->insertImage(path, flag);
}

bool ScribbleContext::capture(QPixmap *out)
{
    if (!m_pScribbleArea || !out) {
        qCWarning(lcScribbleContext)
                << "scribblecontext::capture failed, m_pScribbleArea or outPixmap is NULL";
        return false;
    }
    return m_pScribbleArea->capture(out);
}

bool ScribbleContext::haveStoke()
{
    if (!m_pScribbleArea) {
        qCWarning(lcScribbleContext)
                << "scribblecontext::haveStoke failed, m_pScribbleArea is NULL";
        return false;
    }
    return m_pScribbleArea->haveStoke();
}

bool ScribbleContext::smartpenReconnect()
{
    return m_bound && m_pScribbleArea && m_pScribbleArea->smartpenReconnect();
}

void ScribbleContext::resetSmartPenAdapter()
{
    if (m_pScribbleArea)
        m_pScribbleArea->resetSmartPenAdapter();
}

void ScribbleContext::reset()
{
    if (m_hostFrame) {
        m_hostFrame->deleteLater();
        m_hostFrame = nullptr;
    }
    if (m_teacher && m_bound && m_pScribbleArea)
        m_pScribbleArea->DestroyAllPages();
    if (Scribble::IArea *area = std::exchange(m_pScribbleArea, nullptr)) {
        area->Close();
        area->Release();
    }
    m_bound = false;
}
