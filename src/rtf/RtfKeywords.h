// The RTF control words the reader acts on, and what each one does.
#pragma once

#include <cstdint>
#include <string_view>

namespace morvel::rtf {

enum class Action : std::uint8_t {
    // Destinations: the group that the word opens.
    SkipGroup, // text that is not part of the body: pictures, headers, document information, ...
    FontTable,
    ColorTable,
    Numbering, // old-style paragraph numbering: \pn, whose properties belong to the enclosing paragraph
    // Document settings.
    Codepage, // value: the code page; \ansicpg takes it from the parameter
    DefaultFont,
    UnicodeSkip,
    Unicode,
    Binary,
    // Text.
    Character, // value: the code point
    ParagraphBreak,
    LineBreak,
    Tab,
    NumberText,   // the paragraph's number or bullet written out as text: \pntext, \listtext
    FootnoteMark, // the automatic number of a footnote
    // Character formatting.
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    FontSize,
    ForeColor,
    BackColor,
    Font,
    Superscript,
    Subscript,
    NoSuperSub,
    // Paragraph formatting.
    ParagraphDefault,
    Align, // value: 0 left, 1 centre, 2 right, 3 justified
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    // Font table.
    FontCharset,
    FontFamily, // value: 0 any, 1 serif, 2 sans-serif, 3 monospace, 4 cursive, 5 decorative
    // Numbering.
    NumberBullet,
    // Colour table.
    Red,
    Green,
    Blue,
};

struct Keyword {
    std::string_view name;
    Action action;
    int value = 0;
};

// The keyword of that name, or nullptr for a word the reader ignores.
const Keyword* findKeyword(std::string_view name);

// Whether the word starts a destination of its own; after \* only such a word keeps its group from being skipped.
constexpr bool isDestination(Action action)
{
    return action == Action::SkipGroup || action == Action::FontTable || action == Action::ColorTable ||
           action == Action::Numbering;
}

} // namespace morvel::rtf
