#include "checkupdatedialog.h"

#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QString checkUpdateDialogText(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

const char kPrimaryButtonStyle[]
        = "QPushButton{background:#5fa2ee;border:none;color:#ffffff;font-size:16px;"
          "font-family:\"Microsoft YaHei UI\";}"
          "QPushButton:hover{background:#84beff;}QPushButton:pressed{background:#5088c8;}";
const char kSecondButtonStyle[]
        = "QPushButton{background:#ffffff;border:none;color:#999999;font-size:16px;"
          "font-family:\"Microsoft YaHei UI\";}"
          "QPushButton:hover{background:#ebe6e6;}QPushButton:pressed{background:#dedada;}";

} // namespace

CheckUpdateDialog::CheckUpdateDialog(bool hasUpdate, bool needCancelButton, QWidget *parent)
    : DialogBase(parent)
    , m_hasUpdate(hasUpdate)
    , m_needCancelButton(needCancelButton)
{
    setObjectName(QStringLiteral("CheckUpdateDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(
            QStringLiteral("QDialog#CheckUpdateDialog{background:rgb(236,236,236);border:none;}"));

    auto *title
            = new QLabel(checkUpdateDialogText(hasUpdate ? "newVersion" : "noNeedUpdate"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setAlignment(Qt::AlignHCenter);
    title->setStyleSheet(
            QStringLiteral("font-size:16px;font-family:\"Microsoft YaHei UI\";color:#333333;"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignHCenter);
    column->addSpacing(52);
    column->addWidget(title, 0, Qt::AlignHCenter);
    if (hasUpdate) {
        m_notes = new QTextEdit(this);
        m_notes->setObjectName(QStringLiteral("notesView"));
        m_notes->setReadOnly(true);
        m_notes->setFixedSize(250, 110);
        m_notes->setFrameShape(QFrame::NoFrame);
        m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_notes->viewport()->setAutoFillBackground(false);
        m_notes->setStyleSheet(
                QStringLiteral("QTextEdit{background:transparent;font-size:14px;"
                               "font-family:\"Microsoft YaHei UI\";color:#777777;}"));
        auto *notesRow = new QHBoxLayout;
        notesRow->addSpacing(30);
        notesRow->addWidget(m_notes);
        notesRow->addSpacing(30);
        column->addSpacing(10);
        column->addLayout(notesRow);
        column->addSpacing(30);
    } else {
        column->addStretch(44);
    }

    QPushButton *main = makeButton(QStringLiteral("mainButton"),
                                   hasUpdate ? QStringLiteral("updateNow") : QStringLiteral("ok"),
                                   true);
    main->setFixedSize(needCancelButton ? 130 : 270, 40);
    connect(main, &QPushButton::pressed, this, &CheckUpdateDialog::accepted);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addSpacing(20);
    buttons->addWidget(main);
    if (needCancelButton) {
        QPushButton *second
                = makeButton(QStringLiteral("secondButton"), QStringLiteral("notUpdate"), false);
        second->setFixedSize(130, 40);
        connect(second, &QPushButton::pressed, this, &CheckUpdateDialog::rejected);
        buttons->addSpacing(5);
        buttons->addWidget(second);
    }
    buttons->addSpacing(20);
    column->addLayout(buttons);
    column->addSpacing(25);

    setFixedSize(310, hasUpdate ? 274 : 180);
    placeOverParent();
}

QPushButton *
CheckUpdateDialog::makeButton(const QString &name, const QString &textKey, bool primary)
{
    auto *button = new QPushButton(UISettings::soleInstance()->getString(textKey), this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setStyleSheet(QLatin1String(primary ? kPrimaryButtonStyle : kSecondButtonStyle));
    return button;
}

void CheckUpdateDialog::placeOverParent()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    move(parent->mapToGlobal(
            QPoint((parent->width() - width()) / 2 + 1, (parent->height() - height()) / 2)));
}

void CheckUpdateDialog::setUpdateInfoText(const QString &text)
{
    m_updateInfoText = text;
    if (m_notes)
        m_notes->setPlainText(text);
}

void CheckUpdateDialog::accepted()
{
    m_closable = true;
    if (m_hasUpdate)
        emit acceptUpdate(m_needCancelButton);
    else
        emit noUpdate();
}

void CheckUpdateDialog::rejected()
{
    m_closable = true;
    emit rejectUpdate();
}

int CheckUpdateDialog::exec()
{
    QPointer<QWidget> mainWindow = roomaccess::mainWindow();
    if (!mainWindow || roomaccess::shownDialog())
        return 0;
    roomaccess::onDialogShown(this);
    const int result = DialogBase::exec();
    if (mainWindow)
        roomaccess::onDialogShown(nullptr);
    return result;
}

void CheckUpdateDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape would reject the dialog behind its owner's back.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    DialogBase::keyPressEvent(event);
}

void CheckUpdateDialog::closeEvent(QCloseEvent *event)
{
    if (!m_closable) {
        event->ignore();
        return;
    }
    DialogBase::closeEvent(event);
}
