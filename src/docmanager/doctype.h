#pragma once

// The kinds of document the class room opens; 0 is no document.
namespace DocType {

enum Type {
    None = 0,
    Slides = 1,
    LocalImage = 3,
    BlankBoard = 4,
    WebPage = 5,
    WebImage = 6,
    Video = 7,
    Audio = 8,
    ImageHostAddress = 14,
};

} // namespace DocType
