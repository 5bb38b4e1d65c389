#include "mainwindow.h"

#include "view/classroompage/classroompage.h"
#include "view/common/transparentlayer.h"
#include "view/mainviewscenter.h"

#include <QLoggingCategory>

#include <cefmanager.h>

#include <QLabel>

MainWindow *MainWindow::mainWindow = nullptr;

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    mainWindow = this;
    connect(CefManager::instance(), &CefManager::signal_exit, this, &MainWindow::exitApp);
}

MainWindow::~MainWindow()
{
    if (mainWindow == this)
        mainWindow = nullptr;
}

void MainWindow::onDialogShown(QWidget *dialog)
{
    m_shownDialog = dialog;
}

void MainWindow::maskScreen(bool mask, const QString &text)
{
    if (!mask) {
        if (m_screenMask)
            m_screenMask->hide();
        return;
    }
    if (!m_screenMask) {
        m_screenMask = new QLabel(this);
        m_screenMask->setObjectName(QStringLiteral("screenMask"));
        m_screenMask->setTextFormat(Qt::PlainText);
        m_screenMask->setAlignment(Qt::AlignCenter);
        m_screenMask->setWordWrap(true);
        m_screenMask->setStyleSheet(
                QStringLiteral("QLabel{background-color:rgba(0,0,0,153);color:#ffffff;"
                               "font-size:20px;}"));
    }
    m_screenMask->setText(text);
    m_screenMask->setGeometry(rect());
    m_screenMask->show();
    m_screenMask->raise();
}

void MainWindow::closeModalDialog()
{
    if (QWidget *dialog = m_shownDialog)
        dialog->close();
    m_shownDialog = nullptr;
}

void MainWindow::reloadSchedulePage()
{
    // There is no schedule page yet.
}

Q_LOGGING_CATEGORY(lcMainWindow, "classdesk.view.mainwindow")

void MainWindow::create_transparent_layer()
{
    if (m_transparentLayer)
        return;
    m_transparentLayer = new TransparentLayer(this);
    if (isVisible())
        m_transparentLayer->show();
    qCInfo(lcMainWindow) << "life-cycle:create transparent_layer_";
}

void MainWindow::clear_transparent_layer()
{
    if (!m_transparentLayer)
        return;
    qCInfo(lcMainWindow) << "life-cycle:clear transparent_layer_";
    m_transparentLayer->deleteLater();
    m_transparentLayer = nullptr;
}

void MainWindow::setupClassRoomPage()
{
    qCInfo(lcMainWindow) << "life-cycle:MainWindow::setupClassRoomPage";
    delete m_classRoomPage.data();
    m_classRoomPage = new ClassRoomPage(this);
    setCentralWidget(m_classRoomPage);
    m_classRoomPage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_classRoomPage->setup();
    if (MainViewsCenter::viewsCenter)
        MainViewsCenter::viewsCenter->attachViews();
}

ClassRoomPage *MainWindow::getClassRoomPage() const
{
    return m_classRoomPage;
}
