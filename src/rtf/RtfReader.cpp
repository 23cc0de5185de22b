#include "rtf/RtfReader.h"

#include "core/text/Windows1250.h"
#include "rtf/RtfCodepage.h"
#include "rtf/RtfKeywords.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvel {
namespace {

using rtf::Action;
using rtf::Keyword;

// Nested groups that open in the same state share one saved entry, so a file of nothing but opening braces
// costs neither stack nor memory in proportion to its length. A file that changes the state between more
// than this many nested groups ends there: beyond it no closing brace could restore what it should.
constexpr std::size_t kMaxDepth = 1000;
// Tables of fonts and colours are indexed by numbers the file chooses; keep them small.
constexpr std::size_t kMaxFonts = 1000;
constexpr std::size_t kMaxColors = 1000;
constexpr std::size_t kMaxFontName = 200;
constexpr int kMaxTwips = 31680; // 22 inches: wider than any page
constexpr int kMaxHalfPoints = 3276;
// Qt shrinks superscript to two thirds of the whole point size; below 2 points that is no size at all.
constexpr int kMinHalfPoints = 4;
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxUnicodeSkip = 1000;

// Where the text of the current group goes.
enum class Dest : std::uint8_t { Text, Skip, FontTable, ColorTable, Numbering };

struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    std::int8_t vertical = 0; // 1 superscript, -1 subscript
    int halfPoints = kDefaultHalfPoints;
    int foreColor = 0; // index into the colour table; 0 is the default colour
    int backColor = 0;
    int font = -1; // -1: the document's default font
    bool operator==(const CharState&) const = default;
};

struct ParaState {
    int align = 0; // 0 left, 1 centre, 2 right, 3 justified
    int left = 0;  // the indents and spacing in twips
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    bool bullet = false; // from \pn: a bullet unless the paragraph writes its number out itself
    bool operator==(const ParaState&) const = default;
};

// What a group saves and its closing brace restores.
struct Group {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Text;
    int unicodeSkip = 1;
    bool operator==(const Group&) const = default;
};

// One entry of the stack of saved states: `depth` nested groups that opened in the same state.
struct Saved {
    Group group;
    std::size_t depth = 1;
};

struct Font {
    QString family;
    int codepage = 0;     // 0: the document's code page
    bool western = false; // \fcharset0
    QFont::StyleHint hint = QFont::AnyStyle;
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A control word as the file writes it: its letters, an optional signed number, and the one space that
// may end it.
struct ControlWord {
    std::string_view name;
    bool hasParam = false;
    int param = 0;
};

// Reads the control word whose first letter is at `p`, and moves `p` past it.
ControlWord readControlWord(const char*& p, const char* end)
{
    const char* start = p;
    while (p < end && isLetter(*p))
        ++p;
    ControlWord word;
    word.name = std::string_view(start, static_cast<std::size_t>(p - start));
    bool negative = false;
    if (p + 1 < end && *p == '-' && isDigit(p[1])) {
        negative = true;
        ++p;
    }
    long long value = 0;
    while (p < end && isDigit(*p)) {
        word.hasParam = true;
        value = std::min<long long>(value * 10 + (*p - '0'), INT_MAX);
        ++p;
    }
    if (p < end && *p == ' ')
        ++p; // the delimiter belongs to the word
    word.param = static_cast<int>(negative ? -value : value);
    return word;
}

// Moves `p` past the raw bytes of \binN: they may hold braces and backslashes of no meaning.
void passBinary(const ControlWord& word, const char*& p, const char* end)
{
    if (word.hasParam && word.param > 0)
        p += std::min<std::ptrdiff_t>(word.param, end - p);
}

// Whether one of the eight bytes of `word` is `byte`.
constexpr bool holdsByte(std::uint64_t word, char byte)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highBits = 0x8080808080808080;
    const std::uint64_t x = word ^ (ones * static_cast<unsigned char>(byte)); // a zero byte where it is
    return ((x - ones) & ~x & highBits) != 0;
}

// The first brace or backslash at or after `p`, or `end`. Pictures are megabytes of hex digits with
// neither, so eight bytes are looked at in a step.
const char* nextStructure(const char* p, const char* end)
{
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (holdsByte(word, '{') || holdsByte(word, '}') || holdsByte(word, '\\'))
            break;
        p += 8;
    }
    while (p < end && *p != '{' && *p != '}' && *p != '\\')
        ++p;
    return p;
}

// Where the group that `p` stands in closes: its closing brace, or `end`. Nothing in between is read
// as text or formatting: nested groups are counted, escaped characters passed, and \binN's raw bytes
// jumped over, so a skipped picture costs a scan of its bytes, not a token per byte.
const char* groupEnd(const char* p, const char* end)
{
    std::size_t depth = 0;
    while ((p = nextStructure(p, end)) < end) {
        const char c = *p++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 0)
                return p - 1;
            --depth;
        } else if (p < end && isLetter(*p)) {
            const ControlWord word = readControlWord(p, end);
            if (word.name == "bin")
                passBinary(word, p, end);
        } else if (p < end) {
            ++p; // an escaped brace or backslash, or a symbol
        }
    }
    return end;
}

int clampTwips(int twips)
{
    return std::clamp(twips, -kMaxTwips, kMaxTwips);
}

qreal pixels(int twips)
{
    return twips / kTwipsPerPixel;
}

QFont::StyleHint styleHint(int family)
{
    switch (family) {
    case 1:
        return QFont::Serif;
    case 2:
        return QFont::SansSerif;
    case 3:
        return QFont::Monospace;
    case 4:
        return QFont::Cursive;
    case 5:
        return QFont::Decorative;
    default:
        return QFont::AnyStyle;
    }
}

// \uN gives a UTF-16 unit as a signed 16-bit number.
char16_t unicodeUnit(int param)
{
    const int unit = param < 0 ? param + 65536 : param;
    return (unit >= 0 && unit <= 0xFFFF) ? static_cast<char16_t>(unit) : char16_t(QChar::ReplacementCharacter);
}

// Characters that must not reach the document as they are: lone halves of surrogate pairs, control
// characters, and those the document keeps for its own structure.
QString cleaned(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (u < 0x20 && u != u'\t') {
            continue;
        } else if (c.isSurrogate() || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC || u >= 0xFFFE) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += c;
        }
    }
    return out;
}

// One pass over the file, without recursion: a stack of saved group states and a cursor that appends.
class Parser {
public:
    Parser(QByteArrayView data, QTextDocument& doc, std::stop_token stop)
        : p_(data.data())
        , end_(data.data() + data.size())
        , stop_(std::move(stop))
        , cursor_(&doc)
    {
    }

    void run()
    {
        cursor_.beginEditBlock();
        while (p_ < end_ && !done_ && !stop_.stop_requested()) {
            if (cur_.dest == Dest::Skip) {
                // Nothing of a skipped group is shown: on to its closing brace, which restores the state.
                p_ = groupEnd(p_, end_);
                if (p_ == end_)
                    break;
            }
            const char c = *p_++;
            if (c == '\r' || c == '\n')
                continue; // line ends in the source are neither text nor tokens
            const bool groupStart = std::exchange(groupStart_, false);
            const bool starred = std::exchange(starred_, false);
            const bool controlWord = c == '\\' && p_ < end_ && isLetter(*p_);
            if (starred && !controlWord)
                skipGroup(); // \* names a destination; anything else there is one we cannot know
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                control(groupStart, starred);
                break;
            default:
                textByte(static_cast<unsigned char>(c));
            }
        }
        flushBytes();
        flushText();
        if (!blockPending_)
            applyBlockFormat();
        cursor_.endEditBlock();
    }

private:
    // --- groups ---

    void openGroup()
    {
        flushBytes();
        skip_ = 0;
        groupStart_ = true;
        if (!saved_.empty() && saved_.back().group == cur_)
            ++saved_.back().depth;
        else if (saved_.size() < kMaxDepth)
            saved_.push_back({cur_});
        else
            done_ = true;
    }

    void closeGroup()
    {
        flushBytes();
        skip_ = 0;
        if (cur_.dest == Dest::FontTable)
            finishFont();
        if (saved_.empty() || (saved_.size() == 1 && saved_.front().depth == 1)) {
            // The document's own group has ended; whatever follows is not part of it. The state is kept
            // so the last paragraph gets its formatting.
            done_ = true;
            return;
        }
        const Group inner = cur_;
        cur_ = saved_.back().group;
        if (--saved_.back().depth == 0)
            saved_.pop_back();
        // \pn describes the paragraph it stands in.
        if (inner.dest == Dest::Numbering && cur_.dest == Dest::Text)
            cur_.para.bullet = inner.para.bullet;
    }

    void skipGroup()
    {
        flushBytes();
        cur_.dest = Dest::Skip;
    }

    // --- tokens ---

    void control(bool groupStart, bool starred)
    {
        if (p_ == end_)
            return;
        if (isLetter(*p_)) {
            word(starred);
            return;
        }
        const char c = *p_++;
        if (c == '\'') {
            hexByte();
            return;
        }
        if (fallback())
            return;
        switch (c) {
        case '{':
        case '}':
        case '\\':
            routeByte(static_cast<unsigned char>(c));
            break;
        case '~':
            putChar(0x00A0);
            break;
        case '-':
            putChar(0x00AD);
            break;
        case '_':
            putChar(0x2011);
            break;
        case '*':
            // Only at a group's start does it mark a destination; elsewhere writers leave it with no meaning.
            starred_ = groupStart;
            break;
        case '\r':
        case '\n':
            paragraph();
            break;
        case '\t':
            putChar(u'\t');
            break;
        default:
            break; // \| \: and unknown symbols carry nothing we show
        }
    }

    void word(bool starred)
    {
        const ControlWord word = readControlWord(p_, end_);
        const Keyword* keyword = rtf::findKeyword(word.name);
        if (keyword && keyword->action == Action::Binary) {
            passBinary(word, p_, end_);
            if (starred)
                skipGroup();
            fallback();
            return;
        }
        if (fallback())
            return;
        if (starred && !(keyword && rtf::isDestination(keyword->action))) {
            skipGroup();
            return;
        }
        if (!keyword)
            return;
        flushBytes(); // bytes read so far belong to the state before this word
        if (cur_.dest == Dest::Skip)
            return;
        apply(*keyword, word.hasParam, word.param);
    }

    void hexByte()
    {
        int value = 0;
        int digits = 0;
        while (digits < 2 && p_ < end_ && hexValue(*p_) >= 0) {
            value = value * 16 + hexValue(*p_++);
            ++digits;
        }
        if (fallback() || digits == 0)
            return;
        routeByte(static_cast<unsigned char>(value));
    }

    void textByte(unsigned char b)
    {
        if (!fallback())
            routeByte(b);
    }

    // After \uN the next N characters are the fall-back for readers without Unicode: drop them.
    bool fallback()
    {
        if (skip_ == 0)
            return false;
        --skip_;
        return true;
    }

    void routeByte(unsigned char b)
    {
        switch (cur_.dest) {
        case Dest::Text:
            if (!cur_.chr.hidden && (b >= 0x20 || b == '\t'))
                pendingBytes_ += static_cast<char>(b);
            break;
        case Dest::FontTable:
            if (b == ';')
                finishFont();
            else if (fontName_.size() < kMaxFontName)
                fontName_ += static_cast<char>(b);
            break;
        case Dest::ColorTable:
            if (b == ';')
                finishColor();
            break;
        case Dest::Skip:
        case Dest::Numbering:
            break;
        }
    }

    // --- control words ---

    void apply(const Keyword& k, bool hasParam, int param)
    {
        const bool on = !hasParam || param != 0;
        switch (k.action) {
        case Action::SkipGroup:
            cur_.dest = Dest::Skip;
            return;
        case Action::FontTable:
            cur_.dest = Dest::FontTable;
            return;
        case Action::ColorTable:
            cur_.dest = Dest::ColorTable;
            return;
        case Action::Numbering:
            if (cur_.dest == Dest::Text) {
                cur_.dest = Dest::Numbering;
                cur_.para.bullet = false;
            } else {
                cur_.dest = Dest::Skip;
            }
            return;
        case Action::Codepage:
            if (k.value)
                docCodepage_ = k.value;
            else if (hasParam && param > 0)
                docCodepage_ = param;
            return;
        case Action::DefaultFont:
            defaultFont_ = param;
            return;
        case Action::UnicodeSkip:
            cur_.unicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip);
            return;
        default:
            break;
        }
        switch (cur_.dest) {
        case Dest::Text:
            textWord(k, on, hasParam, param);
            break;
        case Dest::FontTable:
            fontWord(k, param);
            break;
        case Dest::ColorTable:
            colorWord(k, param);
            break;
        case Dest::Numbering:
            if (k.action == Action::NumberBullet)
                cur_.para.bullet = true;
            break;
        case Dest::Skip:
            break;
        }
    }

    void textWord(const Keyword& k, bool on, bool hasParam, int param)
    {
        CharState& c = cur_.chr;
        ParaState& p = cur_.para;
        switch (k.action) {
        case Action::Unicode:
            putChar(unicodeUnit(param));
            skip_ = cur_.unicodeSkip;
            break;
        case Action::Character:
            putChar(static_cast<char16_t>(k.value));
            break;
        case Action::ParagraphBreak:
            paragraph();
            break;
        case Action::LineBreak:
            putChar(QChar::LineSeparator);
            break;
        case Action::Tab:
            putChar(u'\t');
            break;
        case Action::NumberText:
            numberWritten_ = true;
            break;
        case Action::FootnoteMark:
            putText(QString::number(++footnotes_));
            break;
        case Action::Plain:
            c = CharState{};
            break;
        case Action::Bold:
            c.bold = on;
            break;
        case Action::Italic:
            c.italic = on;
            break;
        case Action::Underline:
            c.underline = on;
            break;
        case Action::UnderlineNone:
            c.underline = false;
            break;
        case Action::Strike:
            c.strike = on;
            break;
        case Action::Hidden:
            c.hidden = on;
            break;
        case Action::FontSize:
            c.halfPoints =
                (hasParam && param > 0) ? std::clamp(param, kMinHalfPoints, kMaxHalfPoints) : kDefaultHalfPoints;
            break;
        case Action::ForeColor:
            c.foreColor = param;
            break;
        case Action::BackColor:
            c.backColor = param;
            break;
        case Action::Font:
            c.font = hasParam ? param : -1;
            break;
        case Action::Superscript:
            c.vertical = on ? 1 : 0;
            break;
        case Action::Subscript:
            c.vertical = on ? -1 : 0;
            break;
        case Action::NoSuperSub:
            c.vertical = 0;
            break;
        case Action::ParagraphDefault:
            p = ParaState{};
            break;
        case Action::Align:
            p.align = k.value;
            break;
        case Action::LeftIndent:
            p.left = clampTwips(param);
            break;
        case Action::RightIndent:
            p.right = clampTwips(param);
            break;
        case Action::FirstIndent:
            p.first = clampTwips(param);
            break;
        case Action::SpaceBefore:
            p.before = clampTwips(param);
            break;
        case Action::SpaceAfter:
            p.after = clampTwips(param);
            break;
        default:
            break;
        }
    }

    // --- font and colour tables ---

    void fontWord(const Keyword& k, int param)
    {
        switch (k.action) {
        case Action::Font:
            finishFont();
            fontOpen_ = true;
            fontNumber_ = param;
            fontEntry_ = Font{};
            break;
        case Action::FontCharset:
            fontEntry_.codepage = rtf::codepageOfCharset(param);
            fontEntry_.western = param == 0;
            break;
        case Action::FontFamily:
            fontEntry_.hint = styleHint(k.value);
            break;
        default:
            break;
        }
    }

    void finishFont()
    {
        if (fontOpen_ && (fonts_.size() < kMaxFonts || fonts_.contains(fontNumber_))) {
            fontEntry_.family = decoder_.decode(fontName_, codepageOf(fontEntry_)).trimmed();
            if (fontEntry_.family.compare(QLatin1StringView("Symbol"), Qt::CaseInsensitive) == 0)
                fontEntry_.codepage = rtf::kSymbolCodepage;
            fonts_[fontNumber_] = fontEntry_;
        }
        fontOpen_ = false;
        fontName_.clear();
    }

    void colorWord(const Keyword& k, int param)
    {
        const int component = std::clamp(param, 0, 255);
        switch (k.action) {
        case Action::Red:
            red_ = component;
            break;
        case Action::Green:
            green_ = component;
            break;
        case Action::Blue:
            blue_ = component;
            break;
        default:
            return;
        }
        colorGiven_ = true;
    }

    void finishColor()
    {
        // An entry without components stands for the default colour.
        if (colors_.size() < kMaxColors)
            colors_.push_back(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
        red_ = green_ = blue_ = 0;
        colorGiven_ = false;
    }

    // --- text out ---

    void putChar(char16_t u)
    {
        if (u != 0)
            putText(QString(QChar(u)));
    }

    void putText(const QString& text)
    {
        if (cur_.dest != Dest::Text || cur_.chr.hidden)
            return;
        flushBytes();
        appendText(text);
    }

    // \fcharset0 names Windows-1252, and in a multi-byte document it must: the document's page would pair
    // Western letters into other characters. A single-byte document keeps its own page for such fonts, so
    // files that give \fcharset0 to text in, say, Windows-1250 still read right.
    int codepageOf(const Font& font) const
    {
        if (font.codepage)
            return font.codepage;
        return (font.western && rtf::isMultiByte(docCodepage_)) ? 1252 : docCodepage_;
    }

    int codepage() const
    {
        const auto font = fonts_.find(cur_.chr.font >= 0 ? cur_.chr.font : defaultFont_);
        return font != fonts_.end() ? codepageOf(font->second) : docCodepage_;
    }

    void flushBytes()
    {
        if (pendingBytes_.empty())
            return;
        const QString text = decoder_.decode(pendingBytes_, codepage());
        pendingBytes_.clear();
        appendText(text);
    }

    // Text gathers into one insertion for as long as its format on the page stays the same, even when the
    // states differ (two entries of one font, a colour index beyond the table): each insertion into the
    // document costs far more than the characters it carries.
    void appendText(const QString& text)
    {
        if (pendingText_.isEmpty()) {
            pendingCharFormat_ = charFormat(cur_.chr);
        } else if (!(pendingFormat_ == cur_.chr)) {
            QTextCharFormat format = charFormat(cur_.chr);
            if (format != pendingCharFormat_) {
                flushText();
                pendingCharFormat_ = std::move(format);
            }
        }
        pendingFormat_ = cur_.chr;
        if (!paragraphStarted_) {
            paragraphStarted_ = true;
            if (cur_.para.bullet && !numberWritten_)
                pendingText_ += u"\u2022\t";
        }
        pendingText_ += text;
    }

    void flushText()
    {
        if (pendingText_.isEmpty())
            return;
        ensureBlock();
        cursor_.insertText(cleaned(pendingText_), pendingCharFormat_);
        pendingText_.clear();
    }

    // A paragraph mark ends the current block; the next block is made only when something follows,
    // so the customary \par at the end of a file leaves no empty paragraph behind.
    void paragraph()
    {
        if (cur_.dest != Dest::Text)
            return;
        flushBytes();
        flushText();
        ensureBlock();
        applyBlockFormat();
        blockPending_ = true;
        paragraphStarted_ = false;
        numberWritten_ = false;
    }

    void ensureBlock()
    {
        if (blockPending_) {
            cursor_.insertBlock();
            blockPending_ = false;
        }
    }

    const QColor* color(int index) const
    {
        if (index <= 0 || static_cast<std::size_t>(index) >= colors_.size() || !colors_[index].isValid())
            return nullptr;
        return &colors_[index];
    }

    QTextCharFormat charFormat(const CharState& c) const
    {
        QTextCharFormat f;
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        f.setFontStrikeOut(c.strike);
        f.setFontPointSize(c.halfPoints / 2.0);
        if (c.vertical)
            f.setVerticalAlignment(c.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                  : QTextCharFormat::AlignSubScript);
        if (const QColor* fore = color(c.foreColor))
            f.setForeground(*fore);
        if (const QColor* back = color(c.backColor))
            f.setBackground(*back);
        const auto font = fonts_.find(c.font >= 0 ? c.font : defaultFont_);
        if (font != fonts_.end()) {
            if (!font->second.family.isEmpty())
                f.setFontFamilies(QStringList{font->second.family});
            f.setFontStyleHint(font->second.hint);
        }
        return f;
    }

    void applyBlockFormat()
    {
        const ParaState& p = cur_.para;
        QTextBlockFormat f;
        constexpr Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        f.setAlignment(aligns[p.align & 3]);
        const int left = std::max(p.left, 0);
        f.setLeftMargin(pixels(left));
        f.setRightMargin(pixels(std::max(p.right, 0)));
        f.setTextIndent(pixels(std::max(p.first, -left))); // a hanging indent stops at the page's edge
        f.setTopMargin(pixels(std::max(p.before, 0)));
        f.setBottomMargin(pixels(std::max(p.after, 0)));
        cursor_.setBlockFormat(f);
        cursor_.setBlockCharFormat(charFormat(cur_.chr));
    }

    const char* p_;
    const char* end_;
    std::stop_token stop_;
    bool done_ = false;
    bool groupStart_ = false; // the last token opened a group
    bool starred_ = false;    // the last token was \* at a group's start

    std::vector<Saved> saved_;
    Group cur_;
    int skip_ = 0;

    int docCodepage_ = 1252;
    int defaultFont_ = -1;
    rtf::ByteDecoder decoder_;

    std::map<int, Font> fonts_;
    bool fontOpen_ = false;
    int fontNumber_ = 0;
    Font fontEntry_;
    std::string fontName_;

    std::vector<QColor> colors_;
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    bool colorGiven_ = false;

    QTextCursor cursor_;
    std::string pendingBytes_;
    QString pendingText_;
    CharState pendingFormat_;
    QTextCharFormat pendingCharFormat_;
    bool blockPending_ = false;
    bool paragraphStarted_ = false; // text has reached the current paragraph
    bool numberWritten_ = false;    // the current paragraph has its number as \pntext or \listtext
    int footnotes_ = 0;
};

// Where "{\rtf" starts after white space and a UTF-8 BOM, or -1.
qsizetype rtfStart(QByteArrayView data)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.sliced(i).startsWith("{\\rtf") ? i : -1;
}

} // namespace

bool isRtf(QByteArrayView data)
{
    return rtfStart(data) >= 0;
}

bool readRtf(QByteArrayView data, QTextDocument& doc, std::stop_token stop)
{
    const qsizetype start = rtfStart(data);
    if (start < 0)
        return false;
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    Parser(data.sliced(start), doc, std::move(stop)).run();
    doc.setUndoRedoEnabled(undo);
    return true;
}

QString readPlainText(QByteArrayView data)
{
    std::string_view bytes(data.data(), static_cast<std::size_t>(data.size()));
    QString text;
    if (isValidUtf8(bytes)) {
        if (bytes.starts_with("\xEF\xBB\xBF"))
            bytes.remove_prefix(3);
        text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } else {
        text = fromWindows1250(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace morvel
