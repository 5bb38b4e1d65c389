#pragma once

#include <QRgb>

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

} // namespace GeneratedMedia
