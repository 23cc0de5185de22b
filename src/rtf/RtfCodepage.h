// The code pages of an RTF document: \ansicpg numbers and font character sets turned into text.
#pragma once

#include <QString>

#include <map>
#include <memory>
#include <string_view>

class QStringDecoder;

namespace morvel::rtf {

// The Windows code page that a font's \fcharset stands for; 0 when the charset names none of its own
// (ANSI, default, symbol, unknown), so the document's \ansicpg applies.
int codepageOfCharset(int charset);

// Decodes runs of bytes in a given code page. Windows-1250 and -1252 from our own tables; a few other
// Windows and DOS code pages through the system's converters; anything else as Windows-1252.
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

} // namespace morvel::rtf
