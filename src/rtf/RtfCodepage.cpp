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

// The code pages we hand to the system's converters, with the names it knows them by.
const char* converterName(int codepage)
{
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
    default:
        return nullptr;
    }
}

} // namespace

int codepageOfCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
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

QString fromWindows1252(std::string_view bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const char16_t u = (b >= 0x80 && b < 0xA0) ? k1252Low[b - 0x80] : 0;
        out += QChar(u ? u : static_cast<char16_t>(b));
    }
    return out;
}

ByteDecoder::ByteDecoder() = default;
ByteDecoder::~ByteDecoder() = default;

QStringDecoder* ByteDecoder::converterFor(int codepage)
{
    const auto found = converters_.find(codepage);
    if (found != converters_.end())
        return found->second.get();
    const char* name = converterName(codepage);
    if (!name)
        return nullptr;
    auto converter = std::make_unique<QStringDecoder>(name);
    if (!converter->isValid())
        converter.reset();
    return converters_.emplace(codepage, std::move(converter)).first->second.get();
}

QString ByteDecoder::decode(std::string_view bytes, int codepage)
{
    if (codepage == 1250)
        return fromWindows1250(bytes);
    if (codepage == 65001 && isValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (QStringDecoder* converter = converterFor(codepage)) {
        converter->resetState();
        return converter->decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    return fromWindows1252(bytes);
}

} // namespace morvel::rtf
