#include "uisupport.h"

#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"

#include <QLabel>
#include <QPushButton>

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
        qWarning("DialogAnswerer: no button %s; closing the dialog", qPrintable(name));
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
