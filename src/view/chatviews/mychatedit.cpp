#include "view/chatviews/mychatedit.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "notificationcenter.h"
#include "view/common/commonhintbar.h"
#include "view/common/uisettings.h"
#include "view/snapshootview/snaputility.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMimeData>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(lcChatEdit, "classdesk.chat")

constexpr int kMaxLength = 500;
// A send within this many messages of a window's first is still allowed.
constexpr int kMessagesPerWindow = 3;

bool myChatEditLargeClass()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->appMode == AppModeLargeClass;
}

int pictureCount(const QTextDocument *document)
{
    int pictures = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                pictures += it.fragment().length();
        }
    }
    return pictures;
}

bool isPictureFile(const QString &path)
{
    return path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

} // namespace

MyChatEdit::MyChatEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptRichText(false);
    setAcceptDrops(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedParas();
    // The rate limit belongs to large classes; an editor made elsewhere has
    // none even if the class type changes later.
    if (myChatEditLargeClass()) {
        m_windowTimer = new QTimer(this);
        connect(m_windowTimer, &QTimer::timeout, this, &MyChatEdit::resetTimer);
    }
    reset();
    connect(this, &QTextEdit::textChanged, this, &MyChatEdit::slotTextChanged);
    connect(document(), &QTextDocument::contentsChanged, this, &MyChatEdit::textAreaChanged);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_insertImageToImFromScreenShot,
            this,
            &MyChatEdit::slot_insertImage);
}

void MyChatEdit::setFixedParas()
{
    m_maxLength = kMaxLength;
    m_extraHeight = 10 * Constants::ratioScale + 1;
    m_baseHeight = Constants::chateditorHeight;
}

void MyChatEdit::reset()
{
    qCInfo(lcChatEdit) << "MyChatEdit::reset";
    clear();
    m_loggedIn = false;
    m_tooFast = false;
    m_sendCount = 0;
    setState(false, "waitjoinclassroom");
}

void MyChatEdit::onChatLogInSuccess()
{
    m_loggedIn = true;
    m_tooFast = false;
    setState(true, "chatinputhint");
}

void MyChatEdit::onChatDisconnect()
{
    m_loggedIn = false;
    setState(false, "waitjoinclassroom");
}

void MyChatEdit::onChatMuted(bool muted)
{
    if (muted)
        setState(false, "chatMuteOneing");
    else
        setState(true, "chatinputhint");
}

void MyChatEdit::setState(bool enabled, const char *hintKey)
{
    setEnabled(enabled);
    changeHintText(uiText(hintKey));
}

void MyChatEdit::changeHintText(const QString &hint)
{
    m_hintText = hint;
    setPlaceholderText(hint);
    // A screen reader names the field by what it shows.
    setAccessibleName(hint);
}

void MyChatEdit::showTipBar(const QString &text)
{
    if (!m_tipBar)
        m_tipBar = new CommonHintBar(this);
    m_tipBar->setTipInfo(text);
    if (m_tipBar->isHidden())
        m_tipBar->show();
}

void MyChatEdit::resetTimer()
{
    m_tooFast = false;
    m_sendCount = 0;
}

void MyChatEdit::slot_sendChatMsg()
{
    sendChatMsg();
}

void MyChatEdit::keyPressEvent(QKeyEvent *event)
{
    QTextEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        qCInfo(lcChatEdit) << "emit confirmSend";
        sendChatMsg();
    }
}

void MyChatEdit::sendChatMsg()
{
    if (!appcontext::currentClass())
        return;
    QString copy = toPlainText();
    if (!copy.isEmpty() && copy.size() < kMaxLength)
        copy.remove(QLatin1Char('\n'));
    copy = copy.trimmed();
    if (copy.isEmpty()) {
        clear();
        return;
    }
    if (!m_loggedIn) {
        stepCursorBack();
        if (appcontext::inExperienceLesson())
            Q_EMIT confirmSendInExperienceLesson(copy);
        else
            Q_EMIT confirmSend(QString(), false);
        return;
    }
    if (!m_windowTimer || !myChatEditLargeClass()) {
        sendMsgOneByOne();
        clear();
        return;
    }
    if (m_tooFast) {
        showTipBar(uiText("msgsendtoofast"));
        stepCursorBack();
        return;
    }
    sendMsgOneByOne();
    clear();
    if (m_sendCount == 0)
        m_windowTimer->start(m_rateWindowMs);
    if (m_sendCount++ >= kMessagesPerWindow - 1)
        m_tooFast = true;
}

void MyChatEdit::stepCursorBack()
{
    moveCursor(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor);
}

void MyChatEdit::sendMsgOneByOne()
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) {
                qCWarning(lcChatEdit) << "invalid format";
                continue;
            }
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat picture = format.toImageFormat();
                sendpicByChat(picture.name(),
                              picture.intProperty(NaturalWidth),
                              picture.intProperty(NaturalHeight),
                              picture.stringProperty(LocalPath),
                              this);
            } else if (format.isCharFormat()) {
                sendText(fragment.text());
            } else {
                qCWarning(lcChatEdit) << "unknow textblack type";
            }
        }
    }
    clear();
}

void MyChatEdit::sendText(const QString &text)
{
    if (appcontext::inExperienceLesson())
        Q_EMIT confirmSendInExperienceLesson(text);
    else
        Q_EMIT confirmSend(text, true);
}

void MyChatEdit::slotTextChanged()
{
    const QString text = toPlainText();
    const bool finalNewline = text.endsWith(QLatin1Char('\n'));
    const int overflow = text.size() - (finalNewline ? 1 : 0) - m_maxLength;
    if (overflow <= 0)
        return;
    // Cut from the end in one edit: one character at a time would recurse
    // through textChanged once per character of a long paste.
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousCharacter,
                        QTextCursor::KeepAnchor,
                        overflow + (finalNewline ? 1 : 0));
    cursor.removeSelectedText();
    setTextCursor(cursor);
    showTipBar(uiText("msgmaxlengthhint"));
}

void MyChatEdit::textAreaChanged()
{
    if (sender() != document())
        return;
    const int documentHeight = static_cast<int>(document()->size().height());
    const int newHeight = m_extraHeight + documentHeight;
    const int difference = newHeight - height();
    if (qAbs(difference) > 5 && document()->lineCount() == 1 && documentHeight < m_baseHeight) {
        Q_EMIT areaheighChanged(difference);
        setFixedHeight(qMax(newHeight, m_baseHeight));
    }
}

void MyChatEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // No hint behind the text being composed.
    setPlaceholderText(event->preeditString().isEmpty() ? m_hintText : QString());
    QTextEdit::inputMethodEvent(event);
}

QSize MyChatEdit::displaySize(int width, int height) const
{
    const QSize box((viewport()->width() - 50 * Constants::ratioScale) / 2, 2 * m_baseHeight);
    const QSize natural(width, height);
    if (width > box.width() || height > box.height())
        return natural.scaled(box, Qt::KeepAspectRatio);
    return natural;
}

void MyChatEdit::slot_insertImage(const QString &filename,
                                  int width,
                                  int height,
                                  const QString &localpath)
{
    if (pictureCount(document()) >= maxPictures) {
        showTipBar(uiText("imageOverCount"));
        return;
    }
    if (QFileInfo(localpath).size() > maxPictureBytes) {
        showTipBar(uiText("imageOverSize"));
        return;
    }
    const QSize shown = displaySize(width, height);
    document()->addResource(QTextDocument::ImageResource, QUrl(filename), QImage(localpath));
    QTextImageFormat picture;
    picture.setWidth(shown.width());
    picture.setHeight(shown.height());
    picture.setName(filename);
    picture.setProperty(NaturalWidth, width);
    picture.setProperty(NaturalHeight, height);
    picture.setProperty(LocalPath, localpath);
    textCursor().insertImage(picture);
    activateWindow();
    setFocus();
}

bool MyChatEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasImage() || source->hasUrls() || QTextEdit::canInsertFromMimeData(source);
}

void MyChatEdit::insertFromMimeData(const QMimeData *source)
{
    if (source->hasUrls()) {
        if (!appcontext::inExperienceLesson())
            insertPictureFiles(source->urls());
    } else if (source->hasImage()) {
        if (!appcontext::inExperienceLesson())
            insertPictureData(qvariant_cast<QImage>(source->imageData()));
    } else if (source->hasText()) {
        textCursor().insertText(source->text());
    } else {
        QTextEdit::insertFromMimeData(source);
    }
}

void MyChatEdit::insertPictureFiles(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (!url.isLocalFile() || !isPictureFile(url.toLocalFile()))
            continue;
        const QFileInfo file(url.toLocalFile());
        const QImage image(file.filePath());
        if (image.isNull()) {
            qCWarning(lcChatEdit) << "paste of an unreadable picture ignored:" << file.fileName();
            continue;
        }
        const QString name
                = file.baseName()
                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
                  + QLatin1Char('.') + file.suffix();
        slot_insertImage(name, image.width(), image.height(), file.filePath());
    }
}

void MyChatEdit::insertPictureData(const QImage &image)
{
    QString fileName;
    const QString path = getUploadPicTempPath(fileName);
    if (image.isNull() || path.isEmpty() || !image.save(path)) {
        qCWarning(lcChatEdit) << "paste image data with local file failed " << path;
        return;
    }
    qCInfo(lcChatEdit) << "paste image data with local file " << path;
    slot_insertImage(fileName, image.width(), image.height(), path);
}
