#pragma once

// The kinds of document the class room opens; 0 is no document. The same
// numbers travel as "docType" in the online-document commands.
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
    // A web page that students show like any web page.
    WebPageAlias = 13,
    ImageHostAddress = 14,
};

// What a web courseware page says it shows (SlideAdapter::getSlideDocType):
// long pages that scroll rather than turn.
enum SlideKind {
    SlideKind_Unknown = 0,
    SlideKind_Pdf = 2,
    SlideKind_Word = 12,
    SlideKind_Question = 14,
};

inline bool isMedia(int type)
{
    return type == Video || type == Audio;
}

inline bool isScrolledSlideKind(int kind)
{
    return kind == SlideKind_Pdf || kind == SlideKind_Word || kind == SlideKind_Question;
}

} // namespace DocType
