#include "uisupport.h"

#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>

DialogAnswerer::DialogAnswerer(Answer answer)
    : m_answer(std::move(answer))
{
    DialogBase::setModalHook([this](QDialog *dialog) { seen(dialog); });
}

DialogAnswerer::~DialogAnswerer()
{
    DialogBase::setModalHook({});
}

void DialogAnswerer::seen(QDialog *dialog)
{
    const auto *confirm = qobject_cast<ConfirmDialog *>(dialog);
    m_texts.append(confirm ? confirm->text() : QString());
    m_lastButtons.clear();
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    for (const QPushButton *button : buttons) {
        if (button->isVisibleTo(dialog))
            m_lastButtons.append(button->objectName());
    }
    m_lastHints.clear();
    const QList<QLabel *> hints
            = dialog->findChildren<QLabel *>(QStringLiteral("confirmDialogHint"));
    for (const QLabel *hint : hints)
        m_lastHints.append(hint->text());
    if (m_answer)
        m_answer(dialog);
}

DialogAnswerer::Answer DialogAnswerer::pressButton(const QString &name)
{
    return [name](QDialog *dialog) {
        const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            if (button->objectName() == name || button->text() == name) {
                button->click();
                return;
            }
        }
        qWarning("DialogAnswerer: no button %s in %s \"%s\"; closing the dialog",
                 qPrintable(name),
                 dialog->metaObject()->className(),
                 qPrintable(dialog->objectName()));
        dialog->close();
    };
}

DialogAnswerer::Answer DialogAnswerer::closeDialog()
{
    return [](QDialog *dialog) {
        dialog->close();
    };
}

void loadShippedUiTables(const QString &language)
{
    UISettings *settings = UISettings::soleInstance();
    settings->loadBackgroundSettings(QStringLiteral(":/json/scripts/background.json"));
    settings->loadDimensionSettings(QStringLiteral(":/json/scripts/dimen.json"));
    settings->setLanguage(language);
    for (const QString &table : {QStringLiteral("ch"), QStringLiteral("en")}) {
        settings->loadStrings(QStringLiteral(":/json/scripts/string-%1.json").arg(table), table);
        settings->loadStrings(QStringLiteral(":/json/scripts/mutable-string-%1.json").arg(table),
                              table);
    }
}

QStringList shownToastTexts()
{
    QStringList texts;
    ToastTipManager *toasts = ToastTipManager::instance();
    for (int id : toasts->shownToastIds()) {
        for (const QLabel *label : toasts->toastWidget(id)->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
    }
    return texts;
}

bool toastShowsTextOf(const QString &key)
{
    const QString text = UISettings::soleInstance()->getString(key);
    return !text.isEmpty() && shownToastTexts().contains(text);
}

namespace {

// A control as drawn in its window, inside its edge (so that a frame
// around nothing counts as nothing).
QImage drawnInside(QWidget *control)
{
    QWidget *window = control->window();
    const int edge = qMin(3, qMin(control->width(), control->height()) / 4);
    const QRect inside = QRect(control->mapTo(window, QPoint(0, 0)), control->size())
                                 .adjusted(edge, edge, -edge, -edge);
    return window->grab(inside).toImage().convertToFormat(QImage::Format_RGB32);
}

int brightness(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

// Whether a control shows what it is: its text, when it has one, drawn so
// that it can be seen (the control looks different without it); else a
// picture that stands out from its ground, not one plain box.
bool showsWhatItIs(QAbstractButton *control)
{
    const QImage shown = drawnInside(control);
    const QString text = control->text();
    int differing = 0;
    int darkest = 255 * 3;
    int lightest = 0;
    if (!text.isEmpty()) {
        control->setText(QString());
        const QImage bare = drawnInside(control);
        control->setText(text);
        for (int y = 0; y < shown.height() && y < bare.height(); ++y)
            for (int x = 0; x < shown.width() && x < bare.width(); ++x)
                if (qAbs(brightness(shown.pixel(x, y)) - brightness(bare.pixel(x, y))) > 90)
                    ++differing;
        return differing >= 10;
    }
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            darkest = qMin(darkest, brightness(shown.pixel(x, y)));
            lightest = qMax(lightest, brightness(shown.pixel(x, y)));
        }
    }
    return lightest - darkest > 120;
}

} // namespace

QStringList blankControls(QWidget *window)
{
    QStringList blank;
    for (QAbstractButton *control : window->findChildren<QAbstractButton *>())
        if (control->isVisible() && !showsWhatItIs(control))
            blank << (control->objectName().isEmpty() ? control->text() : control->objectName());
    return blank;
}

namespace onscreen {

QImage grab()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

bool near(const QColor &seen, const QColor &expected, int tolerance)
{
    return qAbs(seen.red() - expected.red()) <= tolerance
           && qAbs(seen.green() - expected.green()) <= tolerance
           && qAbs(seen.blue() - expected.blue()) <= tolerance;
}

bool shows(const QPoint &point, const QColor &colour, int waitMs)
{
    QDeadlineTimer deadline(waitMs);
    do {
        if (near(grab().pixelColor(point), colour))
            return true;
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    qWarning().noquote() << "at" << point << "the screen shows" << grab().pixelColor(point).name()
                         << "not" << colour.name();
    return false;
}

} // namespace onscreen
