/*
 * Turns bytes of a given code page into Unicode text and maps RTF charset numbers to code pages.
 * decode takes Windows-1250, Symbol and valid UTF-8 first, then asks converterFor for one of Qt's
 * converters, and falls back to Windows-1252 when there is none. An unknown page is therefore not
 * an error: the bytes still come out as text. Converters are created on first use and kept in the
 * ByteDecoder, so one object should serve many runs of text.
 */
#include "rtf/RtfCodepage.h"

#include "core/text/Windows1250.h"

#include <QStringDecoder>

#include <array>

namespace morvel::rtf {
namespace {

// Unicode code points of the bytes 0x80..0x9F; 0 marks the five unassigned bytes. From 0xA0 on,
// Windows-1252 is Latin-1.
constexpr std::array<char16_t, 32> k1252Low = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x0000, 0x017D, 0x0000, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,
};

// The Symbol font's characters for the bytes 0x20..0x7F and 0xA0..0xFF; 0 marks the bytes it leaves out,
// which stay Latin-1 as in Windows-1252.
constexpr std::array<char16_t, 96> kSymbolLow = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212,
    0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
    0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5,
    0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0000,
};
// Indexed by the byte minus 0xA0, so the 96 entries end exactly at 0xFF.
constexpr std::array<char16_t, 96> kSymbolHigh = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191,
    0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283,
    0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x27E8, 0x00AE, 0x00A9, 0x2122, 0x2211,
    0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0000, 0x27E9, 0x222B, 0x2320,
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0000,
};

// The code pages we hand to the system's converters, with the names it knows them by.
const char* converterName(int codepage)
{
    // Null means that no converter is tried. That holds for 1250 and 1252, which have code of
    // their own here, and also for 1361, 10004, 10005 and 10021, whose bytes decode then reads as
    // Windows-1252.
    switch (codepage) {
    case 437:
        return "cp437";
    case 850:
        return "cp850";
    case 852:
        return "cp852";
    case 866:
        return "cp866";
    case 874:
        return "windows-874";
    case 932:
        return "windows-932";
    case 936:
        return "windows-936";
    case 949:
        return "windows-949";
    case 950:
        return "windows-950";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 10000:
        return "macintosh";
    // The Mac's Japanese, Chinese and Korean pages are the standard encodings of their countries, apart
    // from a few vendor characters.
    case 10001:
        return "Shift_JIS";
    case 10002:
        return "Big5";
    case 10003:
        return "EUC-KR";
    case 10008:
        return "GB2312";
    case 10006:
        return "x-mac-greek";
    case 10007:
        return "x-mac-cyrillic";
    case 10029:
        return "x-mac-centraleurroman";
    case 10081:
        return "x-mac-turkish";
    default:
        return nullptr;
    }
}

} // namespace

int codepageOfCharset(int charset)
{
    // Returns 0 for a charset with no entry, among them 0, 1 and 2, so the caller has to choose
    // the page for those. As an example, 238 gives 1250, which decode handles without a converter.
    switch (charset) {
    // The charsets from 77 to 89 lead to the Mac pages from 10000 up. The two series do not run in
    // step (79 gives 10003 but 81 gives 10002) and 82 has no entry, so no formula can replace the
    // list.
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 79:
        return 10003;
    case 80:
        return 10008;
    case 81:
        return 10002;
    case 83:
        return 10005;
    case 84:
        return 10004;
    case 85:
        return 10006;
    case 86:
        return 10081;
    case 87:
        return 10021;
    case 88:
        return 10029;
    case 89:
        return 10007;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

bool isMultiByte(int codepage)
{
    // In these pages one character can take two bytes. decode starts afresh on each call, so a
    // caller has to gather both bytes of a character into the same run; a pair split over two
    // calls is lost.
    switch (codepage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 10001:
    case 10002:
    case 10003:
    case 10008:
        return true;
    default:
        return false;
    }
}

QString fromWindows1252(std::string_view bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char ch : bytes) {
        // char may be signed; without the cast a byte such as 0x80 would be negative and miss both
        // range tests.
        const auto b = static_cast<unsigned char>(ch);
        // Only 0x80 to 0x9F use the table: 0x80 reads entry 0 and gives U+20AC. 0x81 finds a 0
        // there and 0xE9 lies outside the range, so both keep their own value, U+0081 and U+00E9.
        // Each byte gives exactly one QChar.
        const char16_t u = (b >= 0x80 && b < 0xA0) ? k1252Low[b - 0x80] : 0;
        out += QChar(u ? u : static_cast<char16_t>(b));
    }
    return out;
}

QString fromSymbol(std::string_view bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Zero stands for "no mapping". Bytes below 0x20 and from 0x80 to 0x9F match neither range
        // and keep their own value, as do those with a 0 entry. 0x22 reads kSymbolLow[2] and
        // becomes U+2200.
        char16_t u = 0;
        if (b >= 0x20 && b < 0x80)
            u = kSymbolLow[b - 0x20];
        else if (b >= 0xA0)
            u = kSymbolHigh[b - 0xA0];
        out += QChar(u ? u : static_cast<char16_t>(b));
    }
    return out;
}

ByteDecoder::ByteDecoder() = default;
// Defined here, where QStringDecoder is a complete type, as deleting the stored converters
// requires.
ByteDecoder::~ByteDecoder() = default;

// The pointer returned stays the property of converters_; callers must not delete it. Null means
// the page has no usable converter.
QStringDecoder* ByteDecoder::converterFor(int codepage)
{
    // An entry found here may hold null, left by an earlier failure, and that is returned as it
    // is.
    const auto found = converters_.find(codepage);
    if (found != converters_.end())
        return found->second.get();
    const char* name = converterName(codepage);
    if (!name)
        return nullptr;
    auto converter = std::make_unique<QStringDecoder>(name);
    // Which names Qt accepts depends on how it was built; without ICU it knows few of them. The
    // failure is stored as null, so the same page is not tried again on the next call.
    if (!converter->isValid())
        converter.reset();
    return converters_.emplace(codepage, std::move(converter)).first->second.get();
}

QString ByteDecoder::decode(std::string_view bytes, int codepage)
{
    // These two pages come first because converterName does not list 1250, and Symbol is a font's
    // layout with its own tables.
    if (codepage == 1250)
        return fromWindows1250(bytes);
    if (codepage == kSymbolCodepage)
        return fromSymbol(bytes);
    // The run is judged as a whole. One malformed sequence fails the test, and since 65001 has no
    // converter name, the entire run is then read as Windows-1252 instead of showing replacement
    // characters.
    if (codepage == 65001 && isValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (QStringDecoder* converter = converterFor(codepage)) {
        // The converter is shared by all runs in this page. A run that ended in the middle of a
        // character would otherwise leave its first byte behind to garble the start of this one.
        converter->resetState();
        return converter->decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    // Reached by every page without a converter, 1252 itself included. This table covers all 256
    // byte values, so nothing is dropped.
    return fromWindows1252(bytes);
}

} // namespace morvel::rtf
