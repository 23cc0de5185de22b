// Test helpers for the RTF reader: a document's paragraphs as UTF-8 and the formats of chosen runs.
#pragma once

#include "rtf/RtfReader.h"

#include <QTextBlock>
#include <QTextDocument>

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace morvel::test {

inline std::vector<std::string> paragraphs(const QTextDocument& doc)
{
    std::vector<std::string> out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        out.push_back(block.text().toStdString());
    return out;
}

inline std::vector<std::string> readParagraphs(std::string_view rtf)
{
    QTextDocument doc;
    EXPECT_TRUE(readRtf(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), doc));
    return paragraphs(doc);
}

// The character format of the fragment holding `text` (UTF-8); a failure when no fragment does.
inline QTextCharFormat formatOf(const QTextDocument& doc, std::string_view text)
{
    const QString wanted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(wanted))
                return it.fragment().charFormat();
        }
    }
    ADD_FAILURE() << "no run holds " << text;
    return {};
}

// The block whose text starts with `text`.
inline QTextBlock blockOf(const QTextDocument& doc, std::string_view text)
{
    const QString wanted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.text().startsWith(wanted))
            return block;
    }
    ADD_FAILURE() << "no paragraph starts with " << text;
    return {};
}

} // namespace morvel::test
