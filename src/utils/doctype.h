#pragma once

// Below the model, since the file helpers (getFileType) tell a kind from a
// file name; model/classtypes.h gives it to everything else.

// The kinds of document the class room opens; 0 is no document. The same
// numbers travel as "docType" in the online-document commands and stand in
// the saved document list. A web courseware page reports its own kind (PDF,
// Word, interactive courseware, questions), which the list keeps in place of
// WebPPT so that a restored document is shown the same way.
namespace DocType {

enum Type {
    None = 0,
    PPT = 1,   // a local presentation
    PDF = 2,   // PDF served as web courseware
    Image = 3, // a local picture
    WhiteBoard = 4,
    WebPPT = 5,   // web courseware
    WebImage = 6, // a picture on the web: goes onto the whiteboard
    Video = 7,
    Audio = 8,
    NewDoc = 9,
    PrimaryTeacherDoc = 10, // made by nothing
    ICourse = 11,
    Word = 12, // a Word document served as web courseware
    // Made by nothing; shown like any web courseware.
    WebPPTVariant = 13,
    DocQS = 14, // question pages, on the interactive-page host

    // Earlier names of the same kinds, which code written before these
    // still uses.
    Slides = PPT,
    LocalImage = Image,
    BlankBoard = WhiteBoard,
    WebPage = WebPPT,
    WebPageAlias = WebPPTVariant,
    ImageHostAddress = DocQS,
};

// The scrolling kinds under their earlier names.
enum SlideKind {
    SlideKind_Unknown = None,
    SlideKind_Pdf = PDF,
    SlideKind_Word = Word,
    SlideKind_Question = DocQS,
};

inline bool isMedia(int type)
{
    return type == Video || type == Audio;
}

// Long pages that scroll rather than turn: their scroll position travels
// with their page.
inline bool isScrollingKind(int type)
{
    return type == PDF || type == Word || type == DocQS;
}

inline bool isScrolledSlideKind(int kind)
{
    return isScrollingKind(kind);
}

} // namespace DocType
