/*
 * Checks the RTF reader, and the plain-text reader beside it, on inputs short enough to read in
 * the source or built by a loop. A table of snippets states the paragraphs each input must give,
 * and each entry runs as a test of its own. The other RTF tests mostly read into a local
 * QTextDocument and then look up runs and blocks by the text they hold. That lookup returns the
 * first match, so a marker word in a snippet must not occur earlier in another run. The only
 * changeable state shared outside the tests is the pointer through which the warning handler
 * stores messages.
 */
#include "rtf/rtf_support.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <optional>
#include <ostream>

using namespace morvel;
using morvel::test::blockOf;
using morvel::test::formatOf;
using morvel::test::paragraphs;
using morvel::test::readParagraphs;

namespace {

struct Snippet {
    // Also becomes the test's name once everything but letters and digits is replaced, so two
    // entries have to differ in more than their punctuation.
    const char* name;
    // Does not own its characters. They are string literals or kDeepSkip, which has to stay
    // defined above the table: objects in one source file are initialised in order, and a view
    // taken earlier would look at a string not yet built.
    std::string_view rtf;
    // Holds at least one entry even when no text is read, because a QTextDocument keeps one empty
    // block: the bare opening "{\rtf" gives one empty paragraph, not an empty list.
    std::vector<std::string> expected; // paragraph by paragraph, UTF-8
};

// A skipped destination inside more nested groups than the reader keeps states for: they open in one
// state, so they cost one entry.
const std::string kDeepSkip =
    "{\\rtf1 before " + std::string(1000, '{') + "{\\*\\x tag}visible text" + std::string(1000, '}') + " after}";

const Snippet kSnippets[] = {
    // Paragraphs, lines and tabs.
    {"one paragraph", R"({\rtf1 Hello world})", {"Hello world"}},
    {"paragraph marks split", R"({\rtf1 one\par two\par three})", {"one", "two", "three"}},
    {"a final paragraph mark adds no empty paragraph", R"({\rtf1 one\par two\par})", {"one", "two"}},
    {"two marks make an empty paragraph", R"({\rtf1 one\par\par two})", {"one", "", "two"}},
    {"line and tab", R"({\rtf1 a\line b\tab c})", {"a\u2028b\tc"}},
    {"page, section and column end paragraphs", R"({\rtf1 a\page b\sect c\column d})", {"a", "b", "c", "d"}},
    {"backslash before a line end is a paragraph mark", "{\\rtf1 a\\\r\nb}", {"a", "b"}},
    {"line ends in the source are not text", "{\\rtf1 a\r\nb\n c\r}", {"ab c"}},
    {"table cells and rows", R"({\rtf1 a\cell b\cell\row c})", {"a\tb\t", "c"}},
    {"the fall-back for a nested table is not shown", R"({\rtf1 A\cell{\nonesttables B\par}C})", {"A\tC"}},

    // Control words and their delimiters.
    {"the space after a control word is eaten", R"({\rtf1 \b bold\b0  one space})", {"bold one space"}},
    {"other delimiters stay text", R"({\rtf1 x\b;y\i0,z})", {"x;y,z"}},
    {"a digit after the space is text", R"({\rtf1 \fs20 9})", {"9"}},
    {"a minus sign without digits is text", R"({\rtf1 a\b-x})", {"a-x"}},
    {"negative parameters", R"({\rtf1 \li-720\fi-360 a})", {"a"}},
    {"unknown words are dropped", R"({\rtf1 a\pardx \unknownword12 b})", {"ab"}},
    {"huge parameters saturate", R"({\rtf1 \fs99999999999999999999 a\li-99999999999999 b})", {"ab"}},
    {"escaped braces and backslash", R"({\rtf1 \{a\} \\ b})", {"{a} \\ b"}},
    {"non-breaking space, optional and non-breaking hyphen", R"({\rtf1 a\~b\-c\_d})", {"a\u00A0b\u00ADc\u2011d"}},
    {"typographic words",
     R"({\rtf1 \lquote a\rquote  \ldblquote b\rdblquote  x\emdash y\endash z \bullet})",
     {"\u2018a\u2019 \u201Cb\u201D x\u2014y\u2013z \u2022"}},

    // Code pages.
    {"Polish letters as Windows-1250 escapes",
     R"({\rtf1\ansi\ansicpg1250 \'b3\'f3d\'9f, \'a5\'c6\'ca\'a3\'d1\'d3\'8c\'8f\'af \'b9\'e6\'ea\'f1\'9c\'bf})",
     {"łódź, ĄĆĘŁŃÓŚŹŻ ąćęńśż"}},
    {"escapes default to Windows-1252", R"({\rtf1\ansi caf\'e9 \'80 \'b9 \'9c})", {"café € ¹ œ"}},
    {"hex digits in either case", R"({\rtf1\ansi\ansicpg1250 \'B3\'F3})", {"łó"}},
    {"a Central European font overrides the document's code page",
     R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\fswiss\fcharset238 Arial CE;}}
\f0 \'e9\f1 \'b3{\f0 \'b3}\'b3})",
     {"éł³ł"}},
    {"the default font's charset counts", R"({\rtf1\ansi\deff0{\fonttbl{\f0\fcharset238 Tahoma;}}\'b3})", {"ł"}},
    {"a truncated escape is dropped", R"({\rtf1 ab\'})", {"ab"}},
    {"a Western font in a Japanese document",
     R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset0 Times;}}\f0 M\'fcnchen \'93q\'94\par})",
     {"München “q”"}},
    {"a Western font beside a Chinese one",
     R"({\rtf1\ansi\ansicpg936{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset134 SimSun;}}\f0 caf\'e9 \f1 \'d6\'d0\'ce\'c4})",
     {"café 中文"}},
    {"a Western font in a single-byte document keeps the document's page",
     R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0\fcharset0 Arial;}}\f0 \'b3})",
     {"ł"}},
    {"Mac Roman", R"({\rtf1\mac caf\'8e \'d2\'d3})", {"café “”"}},
    {"Mac Japanese is Shift JIS",
     R"({\rtf1\mac\ansicpg10001{\fonttbl\f0\fnil\fcharset78 HiraKakuPro-W3;}\f0 \'82\'a8\'93\'c7\par})",
     {"お読"}},
    {"a Mac Central European font",
     R"({\rtf1\mac{\fonttbl{\f0\fcharset77 Times;}{\f1\fcharset88 Times CE;}}\f1 \'b8\'88\f0  \'b8})",
     {"łą ∏"}},
    {"the Symbol font's own letters and signs",
     R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fnil\fcharset2 Symbol;}}\f1 a\'b3b\'b7\f0  a\'b7})",
     {"α≥β• a·"}},

    // Unicode.
    {"unicode with its one-byte fall-back", R"({\rtf1 \u322\'b3\u243 o})", {"łó"}},
    {"a fall-back of two", R"({\rtf1\uc2 \u322 xyz})", {"łz"}},
    {"no fall-back", R"({\rtf1\uc0 \u322 x})", {"łx"}},
    {"the fall-back count is scoped by groups", R"({\rtf1 {\uc2 \u322 ab}\u322 cd})", {"łłd"}},
    {"a group end stops the fall-back", R"({\rtf1 {\uc5 \u322 a}b})", {"łb"}},
    {"a control word counts as one fall-back character", R"({\rtf1 \u8212\emdash x})", {"\u2014x"}},
    {"negative code points wrap", R"({\rtf1 \u-3913?})", {"\uF0B7"}},
    {"a surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", {"\U0001F600"}},
    {"a lone surrogate is replaced", R"({\rtf1 \u-10179?x})", {"\uFFFDx"}},
    {"control characters and document markers never reach the text",
     R"({\rtf1 a\u13?\u0?\u-560?\u8233?b})",
     {"a\uFFFD\uFFFDb"}},

    // Destinations that are not text.
    {"font table, colour table, stylesheet and information",
     R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}}
{\info{\title T}{\author A}}Body})",
     {"Body"}},
    {"ignorable destinations", R"({\rtf1 {\*\generator Writer;}{\*\unknown x{y}}a})", {"a"}},
    {"a star before anything but a control word skips its group", R"({\rtf1 {\* x}{\*\'41y}{\*{z}}a})", {"a"}},
    {"a star inside a group is no destination",
     R"({\rtf1\ansi {\f0\*\cs7 The quick brown fox}\par})",
     {"The quick brown fox"}},
    {"a skipped destination nested deeper than the kept states", kDeepSkip, {"before visible text after"}},
    {"an unknown destination without a star is text", R"({\rtf1 {\unknownword b}a})", {"ba"}},
    {"binary data may hold braces", "{\\rtf1 {\\pict\\bin4 }}{\\}after}", {"after"}},
    {"a binary length beyond the end", "{\\rtf1 a{\\pict\\bin999 xyz", {"a"}},
    {"binary data in a picture may hold braces and backslashes",
     "{\\rtf1 a{\\pict\\pngblip\\bin8 }}{\\{\\\\}}b}",
     {"ab"}},
    {"binary data in a group nested in a picture",
     R"({\rtf1 a{\*\shppict{\pict{\*\blipuid 0a0b}\bin3 {{{}}{\nonshppict{\pict\bin2 }\}}c})",
     {"ac"}},
    {"a binary count that is missing, negative or zero passes no bytes",
     R"({\rtf1 a{\pict\bin }b{\pict\bin-3 }c{\pict\bin0 }d})",
     {"abcd"}},
    {"a huge binary count passes the rest", R"({\rtf1 a{\pict\bin99999999999999 }b})", {"a"}},
    {"only bin counts bytes", R"({\rtf1 a{\pict\binary5 }b{\pict\bin}c})", {"abc"}},
    {"escapes and nested groups in a picture", R"({\rtf1 a{\pict\wmetafile8 \}\}{x{\'7d}\\}\{\\\'7b 0102}b})", {"ab"}},
    {"a picture without its closing brace", R"({\rtf1 a{\pict 0102{\}})", {"a"}},
    {"headers, footers and footnotes", R"({\rtf1 {\header H}{\footerl F}a{\footnote N\par}b})", {"ab"}},
    {"objects and pictures", R"({\rtf1 {\object{\objdata 0102}{\result x}}{\pict\pngblip 89504e47}c})", {"c"}},
    {"field results show, instructions do not",
     R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}} and {\field{\fldinst PAGE}{\fldrslt 7}}})",
     {"link and 7"}},
    {"hidden text", R"({\rtf1 a{\v hidden}b\v x\v0 c})", {"abc"}},
    {"list numbers are text", R"({\rtf1 {\listtext\'95\tab}Item})", {"\u2022\tItem"}},
    {"a Symbol bullet written out",
     R"({\rtf1{\fonttbl{\f1\fnil\fcharset2 Symbol;}}{\pntext\f1\'b7\tab}Item})",
     {"•\tItem"}},
    {"a bullet from old-style numbering alone", R"({\rtf1 {\*\pn\pnlvlblt{\pntxtb \'b7}}Item one})", {"•\tItem one"}},
    {"the bullet lasts until the paragraph properties are reset",
     R"({\rtf1\pard{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'b7}}One\par Two\par\pard Three})",
     {"•\tOne", "•\tTwo", "Three"}},
    {"a number written out wins over the generated bullet",
     R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}\pard{\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1{\pntxtb\'b7}}One\par
{\pntext\f1\'b7\tab}Two\par {\listtext o\tab}Three})",
     {"•\tOne", "•\tTwo", "o\tThree"}},
    {"numbered levels get no bullet", R"({\rtf1 {\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}Step})", {"Step"}},
    {"footnote marks are numbered",
     R"({\rtf1 Note{\super\chftn}{\*\footnote{\super\chftn} First.}. Again{\super\chftn}{\footnote\pard{\super\chftn} Second.}.})",
     {"Note1. Again2."}},
    {"paragraph marks in skipped groups", R"({\rtf1 a{\info\par}{\*\x\par}b})", {"ab"}},

    // Damaged input.
    {"missing closing braces", R"({\rtf1 {\b abc)", {"abc"}},
    {"text after the document's end", R"({\rtf1 a}b{c})", {"a"}},
    {"a truncated control word", R"({\rtf1 ab\pa)", {"ab"}},
    {"a lone backslash at the end", "{\\rtf1 ab\\", {"ab"}},
    {"nothing but the opening", "{\\rtf", {""}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Snippet. Without it a failing entry would be shown as a dump of the struct's bytes.
void PrintTo(const Snippet& snippet, std::ostream* out)
{
    *out << snippet.name;
}

// Carries nothing but the parameter; GetParam() returns the table entry the test was made for.
class RtfSnippet : public ::testing::TestWithParam<Snippet> {};

TEST_P(RtfSnippet, ReadsToTheseParagraphs)
{
    // The helper makes a new document for each call, so no entry sees what another left behind. It
    // also records a failure of its own when the reader refuses the input, and the comparison
    // still runs after that.
    EXPECT_EQ(readParagraphs(GetParam().rtf), GetParam().expected);
}

// ValuesIn copies the entries, but the copied views still point at the same characters, which live
// as long as the program.
INSTANTIATE_TEST_SUITE_P(Table, RtfSnippet, ::testing::ValuesIn(kSnippets), [](const auto& info) {
    std::string name;
    // Test names may hold only letters, digits and underscores: "the default font's charset
    // counts" becomes the_default_font_s_charset_counts. The cast is needed because isalnum is
    // undefined for a negative char.
    for (const char c : std::string_view(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

QTextDocument* readInto(QTextDocument& doc, std::string_view rtf)
{
    // EXPECT and not ASSERT, because the ASSERT macros work only in functions that return void.
    // After a refused input the caller therefore goes on and checks whatever the document holds.
    EXPECT_TRUE(readRtf(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), doc));
    return &doc;
}

TEST(RtfFormat, CharacterFormattingFollowsGroupsAndSwitches)
{
    QTextDocument doc;
    readInto(doc, R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}
plainA{\b boldB{\i boldItalicC}}plainD \ul underE\ulnone noUnderF \ul underG\ul0  noUnderH
\strike struckI\strike0  unstruckJ {\fs40 twentyK}{\fs15 halfL} \cf2 blueM\cf1 redN\cf0 defaultO
\b\i\ul\strike\fs30\cf1 allP\plain  plainQ {\i italicR\i0  uprightS} \super supT\nosupersub  {\sub subU}})");
    struct Run {
        const char* text;
        bool bold, italic, underline, strike;
        double points;
        // Empty means that the run must carry no colour property at all, which is stricter than
        // expecting black.
        std::optional<QColor> color;
    };
    // Colour indexes count from the entry before the first semicolon in \colortbl. That entry is
    // empty here, so \cf0 is the default colour, \cf1 red and \cf2 blue.
    const Run runs[] = {
        {"plainA", false, false, false, false, 12, {}},
        {"boldB", true, false, false, false, 12, {}},
        {"boldItalicC", true, true, false, false, 12, {}},
        {"plainD", false, false, false, false, 12, {}},
        {"underE", false, false, true, false, 12, {}},
        {"noUnderF", false, false, false, false, 12, {}},
        {"underG", false, false, true, false, 12, {}},
        {"noUnderH", false, false, false, false, 12, {}},
        {"struckI", false, false, false, true, 12, {}},
        {"unstruckJ", false, false, false, false, 12, {}},
        {"twentyK", false, false, false, false, 20, {}},
        {"halfL", false, false, false, false, 7.5, {}},
        {"blueM", false, false, false, false, 12, QColor(0, 0, 255)},
        {"redN", false, false, false, false, 12, QColor(255, 0, 0)},
        {"defaultO", false, false, false, false, 12, {}},
        {"allP", true, true, true, true, 15, QColor(255, 0, 0)},
        {"plainQ", false, false, false, false, 12, {}},
        {"italicR", false, true, false, false, 12, {}},
        {"uprightS", false, false, false, false, 12, {}},
    };
    for (const Run& run : runs) {
        // Names the run in the failure message, since the checks below read the same for each row.
        SCOPED_TRACE(run.text);
        const QTextCharFormat f = formatOf(doc, run.text);
        EXPECT_EQ(f.fontWeight() >= QFont::Bold, run.bold);
        EXPECT_EQ(f.fontItalic(), run.italic);
        EXPECT_EQ(f.fontUnderline(), run.underline);
        EXPECT_EQ(f.fontStrikeOut(), run.strike);
        EXPECT_DOUBLE_EQ(f.fontPointSize(), run.points);
        // A foreground brush that was never set still returns some colour when asked, so the row
        // without a colour has to test for the property itself.
        if (run.color)
            EXPECT_EQ(f.foreground().color(), *run.color);
        else
            EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush)) << "the viewer's own colour applies";
    }
    // Vertical alignment has no column in the table, so the last two runs are checked on their
    // own. \nosupersub stands between them, and subU gets its alignment inside a group.
    EXPECT_EQ(formatOf(doc, "supT").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(formatOf(doc, "subU").verticalAlignment(), QTextCharFormat::AlignSubScript);
}

// The table has two entries, the empty one at 0 and green at 1. Index 7 lies past its end and -1
// before its start; both have to fall back to the default colour and must never be used to index
// the table.
TEST(RtfFormat, ColourIndexesOutsideTheTableAndTheAutoEntryGiveTheDefaultColour)
{
    QTextDocument doc;
    readInto(doc, R"({\rtf1{\colortbl;\red0\green128\blue0;}\cf0 autoA\cf7 outsideB\cf-1 negativeC\cf1 greenD})");
    for (const char* run : {"autoA", "outsideB", "negativeC"})
        EXPECT_FALSE(formatOf(doc, run).hasProperty(QTextFormat::ForegroundBrush)) << run;
    EXPECT_EQ(formatOf(doc, "greenD").foreground().color(), QColor(0, 128, 0));
}

TEST(RtfFormat, FontsComeFromTheFontTable)
{
    QTextDocument doc;
    // The first two fonts stand in groups of their own, while \f2 is written straight into the
    // font table; both forms have to be understood. No \f comes before defaultA, so its font can
    // come only from \deff0.
    readInto(doc, R"({\rtf1\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fmodern\fcharset238 Courier New CE;}
\f2\fswiss Arial;}defaultA \f1 courierB\f2 arialC})");
    EXPECT_EQ(formatOf(doc, "defaultA").fontFamilies().toStringList(), QStringList{QStringLiteral("Times New Roman")});
    EXPECT_EQ(formatOf(doc, "courierB").fontFamilies().toStringList(), QStringList{QStringLiteral("Courier New CE")});
    // The style hint comes from the family word in the table, \fmodern for fixed pitch and \fswiss
    // for sans serif. It lets Qt pick a similar font when the named one is not installed.
    EXPECT_EQ(formatOf(doc, "courierB").fontStyleHint(), QFont::Monospace);
    EXPECT_EQ(formatOf(doc, "arialC").fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    EXPECT_EQ(formatOf(doc, "arialC").fontStyleHint(), QFont::SansSerif);
}

TEST(RtfFormat, ParagraphAlignmentAndIndents)
{
    QTextDocument doc;
    // "Inherited" repeats no settings and follows no \pard, so it keeps those of "Indented",
    // whereas \pard before "Reset" clears them. The \qc in front of "Grouped" ends with its group,
    // after the paragraph mark that used it.
    readInto(doc, R"({\rtf1\pard\qc Centre\par\pard\qr Right\par\pard\qj Justified\par
\pard\li720\ri360\fi-360\sb120\sa240 Indented\par Inherited\par\pard Reset\par
{\qc Grouped\par}Ungrouped\par\ql\b Left\qc Late})");
    EXPECT_EQ(paragraphs(doc), (std::vector<std::string>{"Centre", "Right", "Justified", "Indented", "Inherited",
                                                         "Reset", "Grouped", "Ungrouped", "LeftLate"}));
    // Distances are in pixels, 15 twips to each: \li720 gives 48, \ri360 gives 24, \fi-360 gives
    // -24, \sb120 gives 8 and \sa240 gives 16.
    struct Para {
        const char* text;
        Qt::Alignment align;
        double left, right, first, before, after;
    };
    const Para paras[] = {
        {"Centre", Qt::AlignHCenter, 0, 0, 0, 0, 0},      {"Right", Qt::AlignRight, 0, 0, 0, 0, 0},
        {"Justified", Qt::AlignJustify, 0, 0, 0, 0, 0},   {"Indented", Qt::AlignLeft, 48, 24, -24, 8, 16},
        {"Inherited", Qt::AlignLeft, 48, 24, -24, 8, 16}, {"Reset", Qt::AlignLeft, 0, 0, 0, 0, 0},
        {"Grouped", Qt::AlignHCenter, 0, 0, 0, 0, 0},     {"Ungrouped", Qt::AlignLeft, 0, 0, 0, 0, 0},
        {"LeftLate", Qt::AlignHCenter, 0, 0, 0, 0, 0}, // the properties at the paragraph's end count
    };
    for (const Para& para : paras) {
        SCOPED_TRACE(para.text);
        const QTextBlockFormat f = blockOf(doc, para.text).blockFormat();
        // The mask leaves only the horizontal part, so vertical flags cannot upset the comparison.
        EXPECT_EQ(f.alignment() & Qt::AlignHorizontal_Mask, para.align);
        EXPECT_DOUBLE_EQ(f.leftMargin(), para.left);
        EXPECT_DOUBLE_EQ(f.rightMargin(), para.right);
        EXPECT_DOUBLE_EQ(f.textIndent(), para.first);
        EXPECT_DOUBLE_EQ(f.topMargin(), para.before);
        EXPECT_DOUBLE_EQ(f.bottomMargin(), para.after);
    }
}

// The left indent of -500 would put the paragraph outside the page and is held at 0. With no
// margin to hang into, the first-line indent of -720 has to become 0 as well, or the line would
// start left of the edge. \plain then resets the character format alone: "Still" loses its bold,
// but the paragraph remains aligned to the right.
TEST(RtfFormat, AHangingIndentStopsAtTheEdgeAndPlainKeepsTheParagraph)
{
    QTextDocument doc;
    readInto(doc, R"({\rtf1\li-500\fi-720\qr\b Edge\plain  Still})");
    const QTextBlockFormat f = blockOf(doc, "Edge").blockFormat();
    EXPECT_DOUBLE_EQ(f.leftMargin(), 0);
    EXPECT_DOUBLE_EQ(f.textIndent(), 0);
    EXPECT_EQ(f.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_FALSE(formatOf(doc, "Still").fontWeight() >= QFont::Bold);
}

TEST(RtfFormat, AnEmptyParagraphKeepsItsFontSize)
{
    QTextDocument doc;
    readInto(doc, R"({\rtf1 a\par\fs48\par b})");
    // Stops the test here if the paragraphs differ, since block 1 below is the empty one only when
    // there are exactly these three.
    ASSERT_EQ(paragraphs(doc), (std::vector<std::string>{"a", "", "b"}));
    // An empty paragraph has no fragment to ask, so its size is read from the block's own
    // character format: \fs48 is 24 points. Losing it would change the height of the blank line.
    EXPECT_DOUBLE_EQ(doc.findBlockByNumber(1).charFormat().fontPointSize(), 24);
}

TEST(RtfFormat, RunsThatLookAlikeAreOneFragment)
{
    // Two entries of one font, the automatic colour and an index beyond the table, empty groups and
    // underline switches that cancel: the states differ, the page does not.
    std::string rtf = R"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1\fswiss Arial;}}
{\colortbl;\red0\green0\blue255;\red0\green0\blue255;}\f0 )";
    // Each round writes six letters under changing font numbers, colour numbers and switches, yet
    // the formats that result must be equal. Qt joins neighbouring text only when the formats
    // match, so one extra property on a single letter would split the run.
    for (int i = 0; i < 1000; ++i)
        rtf += R"(\f0 a\f1 b\cf0 c\cf9 d{\b}e\ul\ulnone f)";
    // Entries 1 and 2 of the colour table are the same blue, so switching between them must not
    // start a new run.
    for (int i = 0; i < 1000; ++i)
        rtf += R"(\cf1 B\cf2 L)";
    rtf += R"(\b bold})";
    QTextDocument doc;
    readInto(doc, rtf);
    std::vector<QString> fragments;
    // The input has no paragraph mark, so walking the first block covers the whole text.
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        fragments.push_back(it.fragment().text());
    // Has to stop the test on a wrong count, because the lines below index the first three
    // fragments.
    ASSERT_EQ(fragments.size(), 3u);
    EXPECT_EQ(fragments[0], QStringLiteral("abcdef").repeated(1000));
    EXPECT_EQ(fragments[1], QStringLiteral("BL").repeated(1000));
    EXPECT_EQ(fragments[2], QStringLiteral("bold"));
}

// A Qt message handler is a plain function and cannot carry a list of its own, so it reaches the
// test's list through this pointer. It is null except while a test collects warnings, and it does
// not own the list.
QStringList* gWarnings = nullptr;

// Keeps only warnings, and only while a list is set. Messages of other kinds are dropped while
// this handler is installed.
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg && gWarnings)
        gWarnings->append(text);
}

// \fs1 asks for half a point and is raised to 2, while \fs99999 asks for 49999.5 and is cut to
// 1638. Superscript and subscript are drawn smaller than the size they are given, so those runs
// show whether the lower limit leaves enough room for them.
TEST(RtfFormat, TinySizesStayLayableAndHugeOnesAreCapped)
{
    QTextDocument doc;
    readInto(doc, R"({\rtf1\fs1 tinyA{\super supB}{\sub subC}\fs99999 hugeD})");
    EXPECT_DOUBLE_EQ(formatOf(doc, "tinyA").fontPointSize(), 2);
    EXPECT_DOUBLE_EQ(formatOf(doc, "hugeD").fontPointSize(), 1638);
    QStringList warnings;
    // The pointer is set before the handler goes in and cleared after the old handler is back, so
    // it never refers to the local list once that is gone.
    gWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    // Layout is where Qt would complain about a font size it cannot use, so the handler has to be
    // in place before this point.
    doc.setTextWidth(300);
    doc.size(); // lays it out
    qInstallMessageHandler(previous);
    gWarnings = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// Far more levels than a reader that calls itself for each group could have on its stack. Apart
// from the outermost, the groups open in the same bold state, so the depth costs levels but hardly
// any distinct states. The word after the closing braces shows that they were counted exactly,
// since one lost level would leave it bold.
TEST(RtfReader, DeepNestingNeitherOverflowsNorLeaksFormatting)
{
    constexpr int depth = 200000;
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < depth; ++i)
        rtf += "{\\b ";
    rtf += "deep";
    rtf.append(depth, '}');
    rtf += "shallow}";
    QTextDocument doc;
    readInto(doc, rtf);
    EXPECT_EQ(paragraphs(doc), std::vector<std::string>{"deepshallow"});
    EXPECT_TRUE(formatOf(doc, "deep").fontWeight() >= QFont::Bold);
    EXPECT_FALSE(formatOf(doc, "shallow").fontWeight() >= QFont::Bold);

    // Here the groups change nothing and are never closed; the text at the bottom still has to
    // arrive.
    std::string open = "{\\rtf1 ";
    open.append(depth, '{');
    open += "x";
    EXPECT_EQ(readParagraphs(open), std::vector<std::string>{"x"}) << "never closed";
}

TEST(RtfReader, AStateChangingAtEveryLevelIsReadToTheLimitThenTheReadingStops)
{
    // Alternates \b and \b0, so no group opens in the same state as the one around it and the
    // saving for equal states does not help. At 900 levels the last index is 899, which is odd, so
    // the innermost word is not bold.
    const auto nested = [](int depth) {
        std::string rtf = "{\\rtf1 start ";
        for (int i = 0; i < depth; ++i)
            rtf += (i % 2) ? "{\\b0 " : "{\\b ";
        rtf += "{\\*\\x skipped}deep";
        rtf.append(static_cast<std::size_t>(depth), '}');
        return rtf + " end}";
    };
    QTextDocument doc;
    readInto(doc, nested(900));
    EXPECT_EQ(paragraphs(doc), std::vector<std::string>{"start deep end"});
    EXPECT_FALSE(formatOf(doc, "deep").fontWeight() >= QFont::Bold);
    // The reader still reports success, because readParagraphs checks that too, and keeps the text
    // read before it gave up. The two depths only show that the limit lies somewhere between them.
    EXPECT_EQ(readParagraphs(nested(3000)), std::vector<std::string>{"start "})
        << "nothing after the limit, rather than text in states that no brace restores";
}

// Only white space or a UTF-8 byte order mark may come before the opening brace, and nothing may
// stand between the brace and \rtf. isRtf and readRtf have to agree on each refused input, and a
// refusal must leave the document untouched, which is why it is filled first.
TEST(RtfReader, OnlyRtfIsRead)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("before"));
    for (std::string_view notRtf : {"", "plain text", "{\\rt", "x{\\rtf1 a}", "{ \\rtf1 a}", "\\rtf1"}) {
        EXPECT_FALSE(isRtf(QByteArrayView(notRtf.data(), static_cast<qsizetype>(notRtf.size())))) << notRtf;
        EXPECT_FALSE(readRtf(QByteArrayView(notRtf.data(), static_cast<qsizetype>(notRtf.size())), doc));
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("before")) << "left for the plain-text fall-back";
    }
    EXPECT_EQ(readParagraphs(" \r\n\t{\\rtf1 spaced}"), std::vector<std::string>{"spaced"});
    EXPECT_EQ(readParagraphs("\xEF\xBB\xBF{\\rtf1 bom}"), std::vector<std::string>{"bom"});
}

TEST(RtfReader, ReadingReplacesTheWholeDocument)
{
    QTextDocument doc;
    readInto(doc, R"({\rtf1\qc\b first\par second})");
    // The first text leaves bold type and a centred paragraph behind. Neither may carry over into
    // the second, which sets no format of its own.
    readInto(doc, R"({\rtf1 third})");
    EXPECT_EQ(paragraphs(doc), std::vector<std::string>{"third"});
    EXPECT_FALSE(formatOf(doc, "third").fontWeight() >= QFont::Bold);
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST(RtfReader, NulBytesAndRawHighBytes)
{
    // An array and not a view made from a literal, because such a view would end at the NUL after
    // the a. The NUL is dropped from the text, while the raw bytes B3 and F3 go through code page
    // 1250 just as escaped ones do.
    const char rtf[] = "{\\rtf1\\ansi\\ansicpg1250 a\0b \xB3\xF3 \\'e9}";
    QTextDocument doc;
    // sizeof counts the NUL that ends the literal, so one is taken off; the NUL inside the text
    // stays.
    ASSERT_TRUE(readRtf(QByteArrayView(rtf, sizeof rtf - 1), doc));
    EXPECT_EQ(paragraphs(doc), std::vector<std::string>{"ab łó é"});
}

// The encoding is chosen once for the whole input. In the third case C5 82 would be a valid ł in
// UTF-8, but the lone B3 at the end is not valid, so both earlier bytes are read as Windows-1250
// too and come out as two characters.
TEST(PlainText, Utf8WhenValidElseWindows1250)
{
    struct Case {
        std::string_view bytes;
        const char* expected;
    };
    // The byte order mark and "abc" are separate literals because a hex escape takes in all the
    // hex digits that follow it, and a, b and c are hex digits.
    const Case cases[] = {
        {"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", "zażółć"},
        {"\xBF\xF3\xB3w \xB9\x9C", "żółw ąś"},     // Windows-1250
        {"ok \xC5\x82 then \xB3", "ok Ĺ‚ then ł"}, // one invalid byte makes the whole file Windows-1250
        {"\xEF\xBB\xBF"
         "abc",
         "abc"},                      // BOM dropped
        {"a\r\nb\rc\n", "a\nb\nc\n"}, // Windows and old Mac line ends
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readPlainText(QByteArrayView(c.bytes.data(), static_cast<qsizetype>(c.bytes.size()))),
                  QString::fromUtf8(c.expected))
            << c.expected;
}

} // namespace
