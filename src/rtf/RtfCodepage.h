// The code pages of an RTF document: \ansicpg numbers and font character sets turned into text.
#pragma once

#include <QString>

#include <map>
#include <memory>
#include <string_view>

class QStringDecoder;

namespace morvel::rtf {

// Windows' number for the Symbol font's own layout: Greek letters and mathematical signs where ASCII has
// letters and punctuation. Fonts get it by their name, as other fonts of the symbol charset differ.
inline constexpr int kSymbolCodepage = 42;

// The Windows code page that a font's \fcharset stands for; 0 when the charset names none of its own
// (ANSI, default, symbol, unknown), so the document's \ansicpg applies.
int codepageOfCharset(int charset);

// Whether characters of the code page take one or two bytes (Japanese, Chinese, Korean).
bool isMultiByte(int codepage);

// Decodes runs of bytes in a given code page. Windows-1250, -1252 and Symbol from our own tables; other
// Windows, DOS and Mac code pages through the system's converters; anything else as Windows-1252.
class ByteDecoder {
public:
    ByteDecoder();
    ~ByteDecoder();
    ByteDecoder(const ByteDecoder&) = delete;
    ByteDecoder& operator=(const ByteDecoder&) = delete;

    QString decode(std::string_view bytes, int codepage);

private:
    QStringDecoder* converterFor(int codepage);

    std::map<int, std::unique_ptr<QStringDecoder>> converters_;
};

QString fromWindows1252(std::string_view bytes);
QString fromSymbol(std::string_view bytes);

} // namespace morvel::rtf
