#include "qrcodedisplaydialog.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcQrCodeUpload, "classdesk.view.qrcodeupload")

QRCodeDisplayDialog::QRCodeDisplayDialog(QWidget *parent)
    : BaseDragFrame(parent)
{
    // Closed before it was ever shown, it goes all the same.
    setAttribute(Qt::WA_DeleteOnClose);
}

void QRCodeDisplayDialog::loadPage(const QString &provider)
{
    qCInfo(lcQrCodeUpload).noquote()
            << "QRCodeDisplayDialog::loadPage: the phone upload page is not built yet, provider:"
            << provider;
}
