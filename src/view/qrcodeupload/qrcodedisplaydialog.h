#pragma once

#include "view/common/basedragframe.h"

#include <QString>

/*
 * The draggable frame with the QR-code page through which a phone uploads a
 * picture for a purpose ("im" the chat, "exercises" an answer photo). Not
 * built yet: loadPage logs the request and the dialog stays hidden. Like
 * every drag frame it deletes itself when closed.
 */
class QRCodeDisplayDialog : public BaseDragFrame
{
    Q_OBJECT

public:
    explicit QRCodeDisplayDialog(QWidget *parent);

    // Configures and shows the dialog for provider; called once after
    // construction.
    void loadPage(const QString &provider);
};
