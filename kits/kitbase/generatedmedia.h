#pragma once

#include <QImage>
#include <QRgb>
#include <QString>

/*
 * What a machine without a camera or microphone sends instead, as the
 * environment names it, so that on one machine each client's picture and
 * sound can be told apart: CLASSDESK_GENERATED_PICTURE ("#rrggbb") makes the
 * generated picture that one colour (0, the moving test pattern, when unset
 * or not a colour), CLASSDESK_GENERATED_TONE the tone's frequency in Hz
 * (440 when unset or outside 20 to 20000). For measuring a picture's way
 * from capture to screen, CLASSDESK_STAMP_PICTURES=1 stamps each captured
 * picture with its capture time (MediaCore::stampedTime()).
 */
namespace GeneratedMedia {

QRgb pictureColour();
int toneHz();
bool stampsPictures();

// What a share sends where no screen can be captured: a picture of one
// colour (its hue moving with the frame's number) that says what it is, as
// the generated camera is named in the device lists. Any thread.
extern const char *const noScreenLabel;
QImage noScreenPicture(const QSize &size, int frame);

} // namespace GeneratedMedia
