#pragma once

#include "model/channelmsgdefine/immessagebase.h"

#include <QString>

/*
 * The "onlineDoc" messages with which the teacher's board mirrors its
 * floating seats on the students' boards: a seat pulled out of the strip or
 * put back, a floating seat moved or resized, the layout mode of the floating
 * seats. Each command asks for an acknowledgement and carries a fresh request
 * number of the in-class session.
 */
class OnlineDocMessage : public ImMessageBase
{
public:
    OnlineDocMessage();
    // Received document commands are read by the boards themselves.
    void fromJsonStr(const QString &) {}
};

class FloatPreviewLayoutModeCmd : public ImMessageCmdBase
{
public:
    FloatPreviewLayoutModeCmd();
    void addToJsonObj(QJsonObject *object) const override;
    void fromJsonObject(const QJsonObject &command) override;

    QString seats; // in mode 1 the ids on the floating seats, ";"-joined
    int requestID = 0;
    int mode = 0;
};

// A seat moving between the strip and a floating window.
class FloatSeatMoveCmd : public ImMessageCmdBase
{
public:
    void addToJsonObj(QJsonObject *object) const override;
    void fromJsonObject(const QJsonObject &command) override;

    int requestID = 0;
    int st = 0; // the seat's StreamType
    QString actor;
    QString muteAudio; // "true", "false" or empty, a text on the wire

protected:
    explicit FloatSeatMoveCmd(const QString &name);
};

class ChangePreviewToFloatCmd : public FloatSeatMoveCmd
{
public:
    ChangePreviewToFloatCmd();
};

class ChangeFloatToPreviewCmd : public FloatSeatMoveCmd
{
public:
    ChangeFloatToPreviewCmd();
};

class FloatPreviewGeometryChangedCmd : public ImMessageCmdBase
{
public:
    FloatPreviewGeometryChangedCmd();
    void addToJsonObj(QJsonObject *object) const override;
    void fromJsonObject(const QJsonObject &command) override;

    int requestID = 0;
    QString actor;
    int st = 0;
    // The floating seat in the sender's board pixels, and the board's size.
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int cw = 0;
    int ch = 0;
    int floatPreviewSize = 0; // number of floating seats
};

// Each sends one message through the in-class session's bypass path; an
// empty receiver addresses the whole room.
void sendFloatPreviewLayoutModeMsg(int mode, const QString &seats, const QString &receiver);
void sendChangePreviewToFloatMsg(const QString &actor,
                                 int st,
                                 const QString &muteAudio,
                                 const QString &receiver);
void sendChangeFloatToPreviewMsg(const QString &actor,
                                 int st,
                                 const QString &muteAudio,
                                 const QString &receiver);
void sendFloatPreviewGeometryChangedMsg(const QString &actor,
                                        int st,
                                        int x,
                                        int y,
                                        int w,
                                        int h,
                                        int cw,
                                        int ch,
                                        int floatPreviewSize,
                                        const QString &receiver);
