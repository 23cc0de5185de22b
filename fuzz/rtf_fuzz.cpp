// libFuzzer target for the RTF reader: any bytes are loaded the way the help window loads them (rich text,
// else plain text) and laid out; the reader must neither crash, hang, nor let structure characters through.
#include "rtf/RtfReader.h"

#include <QByteArrayView>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // Fonts need an application object; the offscreen platform needs no display. Never destroyed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "rtf_fuzz";
    static char* argv[] = {name, nullptr};
    static auto* app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    QTextDocument doc;
    const bool rich = morvel::readRtf(bytes, doc);
    if (rich != morvel::isRtf(bytes))
        __builtin_trap();
    if (!rich)
        doc.setPlainText(morvel::readPlainText(bytes));
    doc.setTextWidth(400);
    (void)doc.size(); // lays the whole document out, as the viewer will

    if (rich) {
        // Text comes out as characters; blocks only from paragraph marks, never from the data's own bytes.
        const QString text = doc.toRawText();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const char16_t u = c.unicode();
            const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            if (pair)
                ++i;
            else if (c.isSurrogate() || (u < 0x20 && u != u'\t') || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC)
                __builtin_trap();
        }
    }
    return 0;
}
