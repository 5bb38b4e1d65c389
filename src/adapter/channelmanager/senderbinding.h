#pragma once

#include <QString>

/*
 * Binds a text received over the message channel to the member who sent it,
 * as the channel knows that member from its login. The class's messages name
 * their sender in "msg_sender" (class start and end in "userId"), and every
 * receiver reads the sender there first: a text naming another sender is
 * refused, and a JSON object naming none gets the sender's id as its
 * "msg_sender", so that no receiver falls back on a field the sender chose
 * (an "actorId", a command's "userid"). The rest of the text stays as it came.
 */
namespace SenderBinding {

// False (the text logged as dropped) when the text of that channel message
// type names another sender than senderId; otherwise true, with the text
// bound. A text that is no JSON object is left as it is.
bool bind(const QString &type, const QString &senderId, QString *text);

} // namespace SenderBinding
