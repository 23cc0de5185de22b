// Our own RTF reader (Qt reads no RTF): fills a QTextDocument with the text and formatting of an RTF file.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <stop_token>

class QTextDocument;

namespace morvel {

// Indents and spacing arrive in twips; the document holds them in pixels at 96 per inch.
inline constexpr double kTwipsPerPixel = 15.0;

// True when the data opens like an RTF document: "{\rtf" after optional white space (and a UTF-8 BOM).
bool isRtf(QByteArrayView data);

// Replaces the document's contents with the RTF in `data`. Returns false, leaving the document as it was,
// when the data is not RTF at all, so the caller can show it as plain text instead. Damaged or truncated
// RTF is read as far as it goes; no input makes it crash or hang. Pictures and other groups that show
// nothing are passed over at the speed of a scan. A request on `stop` ends the reading early, with part
// of the text in the document.
bool readRtf(QByteArrayView data, QTextDocument& doc, std::stop_token stop = {});

// The bytes of a plain-text file as text: UTF-8 when they are valid UTF-8 (a BOM dropped), Windows-1250
// otherwise. Line ends CR LF and CR become LF.
QString readPlainText(QByteArrayView data);

} // namespace morvel
