// The RTF reader on whole files: word-processor output and the shipped help text.
#include "rtf/rtf_support.h"

#include <QColor>
#include <QFile>
#include <QTextBlockFormat>
#include <QTextCharFormat>

using namespace morvel;
using morvel::test::blockOf;
using morvel::test::formatOf;
using morvel::test::paragraphs;

namespace {

// Returns an empty array when the file cannot be opened; the failure is recorded with its path and
// the caller goes on.
QByteArray slurp(const QString& path)
{
    QFile file(path);
    // ASSERT cannot be used here, as the function returns a value.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QString fixture(const char* name)
{
    // The macro has to be a string literal, since it is joined to the slash at compile time.
    return QStringLiteral(MORVEL_RTF_FIXTURES "/") + QString::fromUtf8(name);
}

// Returns nothing so that ASSERT can be used, but that leaves only this function. The calling test
// goes on with the document as it is, and its own checks then fail too.
void read(const QString& path, QTextDocument& doc)
{
    // The bytes are a temporary that lasts until the whole expression ends, so the reader can look
    // at them without a copy being kept.
    ASSERT_TRUE(readRtf(slurp(path), doc)) << path.toStdString();
}

// Heavier weights count as bold as well.
bool bold(const QTextCharFormat& f)
{
    return f.fontWeight() >= QFont::Bold;
}

// Made by LibreOffice Writer 7.4 from source/formatting.html.
TEST(RtfFiles, LibreOfficeFormatting)
{
    QTextDocument doc;
    read(fixture("libreoffice-formatting.rtf"), doc);
    // Compared as a whole first, so that lost or extra text shows up before the format checks,
    // which find their runs by words from these paragraphs.
    EXPECT_EQ(paragraphs(doc),
              (std::vector<std::string>{
                  "Nagłówek pierwszy",
                  "Zwykły akapit z pogrubieniem, kursywą, podkreśleniem i przekreśleniem.",
                  "Zażółć gęślą jaźń. ZAŻÓŁĆ GĘŚLĄ JAŹŃ.",
                  "Akapit wyśrodkowany",
                  "Akapit do prawej",
                  "Akapit wyjustowany, dość długi, aby zawinąć się w kilka wierszy tekstu na zwykłej stronie A4, więc "
                  "piszę dalej i dalej.",
                  "Akapit z wcięciami.",
                  "Czerwony i niebieski tekst, duży i mały.",
                  "Cudzysłowy „polskie” i “angielskie”, myślnik — i półpauza –, apostrof ’.",
                  "Wiersz pierwszy\u2028wiersz drugi po złamaniu.",
              }));

    const QTextCharFormat heading = formatOf(doc, "Nagłówek");
    EXPECT_TRUE(bold(heading));
    EXPECT_DOUBLE_EQ(heading.fontPointSize(), 24);
    EXPECT_EQ(heading.fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Serif")});
    EXPECT_FALSE(bold(formatOf(doc, "Zwykły")));
    EXPECT_DOUBLE_EQ(formatOf(doc, "Zwykły").fontPointSize(), 12);
    EXPECT_TRUE(bold(formatOf(doc, "pogrubieniem")));
    EXPECT_TRUE(formatOf(doc, "kursywą").fontItalic());
    EXPECT_TRUE(formatOf(doc, "podkreśleniem").fontUnderline());
    EXPECT_TRUE(formatOf(doc, "przekreśleniem").fontStrikeOut());
    // The first comma and space in the text stand just before the italic word, so this fails if
    // the italics begin too early.
    EXPECT_FALSE(formatOf(doc, ", ").fontItalic());
    EXPECT_EQ(formatOf(doc, "Czerwony").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatOf(doc, "niebieski").foreground().color(), QColor(0, 0, 255));
    EXPECT_DOUBLE_EQ(formatOf(doc, "duży").fontPointSize(), 20);
    EXPECT_DOUBLE_EQ(formatOf(doc, "mały").fontPointSize(), 8);

    // blockOf matches the start of a paragraph and takes the first hit. Several paragraphs here
    // begin with "Akapit", so the text passed in has to be long enough to tell them apart.
    auto align = [&](const char* text) {
        return blockOf(doc, text).blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align("Zwykły"), Qt::AlignLeft);
    EXPECT_EQ(align("Akapit wyśrodkowany"), Qt::AlignHCenter);
    EXPECT_EQ(align("Akapit do prawej"), Qt::AlignRight);
    EXPECT_EQ(align("Akapit wyjustowany"), Qt::AlignJustify);
    // 2 cm, 1 cm and -0.5 cm in twips, as Writer rounds them.
    const QTextBlockFormat indented = blockOf(doc, "Akapit z wcięciami").blockFormat();
    // An inch is 2.54 cm or 1440 twips, so 2 cm is 1133.86, 1 cm is 566.93 and half a centimetre
    // is 283.46, rounded to 1134, 567 and 283.
    EXPECT_DOUBLE_EQ(indented.leftMargin(), 1134 / kTwipsPerPixel);
    EXPECT_DOUBLE_EQ(indented.rightMargin(), 567 / kTwipsPerPixel);
    EXPECT_DOUBLE_EQ(indented.textIndent(), -283 / kTwipsPerPixel);
}

// Made by LibreOffice Writer 7.4 from source/structure.html by way of its own format: page header and footer,
// a footnote, two lists, a table and a link.
TEST(RtfFiles, LibreOfficeStructure)
{
    QTextDocument doc;
    read(fixture("libreoffice-structure.rtf"), doc);
    // The page header, the page footer and the footnote's own text must not appear; only the
    // footnote's number stays in the sentence. Each table row is one paragraph, with a tab after
    // every cell, the last one included.
    EXPECT_EQ(paragraphs(doc), (std::vector<std::string>{
                                   "Akapit z przypisem1 w środku.",
                                   "\u2022\tPierwszy punkt ",
                                   "\u2022\tDrugi punkt ",
                                   " 1.\tKrok jeden ", // Writer puts two spaces after \plain
                                   " 2.\tKrok dwa ",
                                   "Plik\tRozmiar\t",
                                   "a.txt\t12\t",
                                   "Łącze do strony i koniec.",
                               }));
    // The first "1" in the document is the footnote's mark, ahead of the list number and the 12 in
    // the table, so the search finds the right run.
    EXPECT_EQ(formatOf(doc, "1").verticalAlignment(), QTextCharFormat::AlignSuperScript) << "the footnote's mark";
    EXPECT_TRUE(formatOf(doc, "strony").fontUnderline());
    EXPECT_EQ(formatOf(doc, "strony").foreground().color(), QColor(0, 0, 128));
    // The search text needs the bullet and the tab, because the list mark is part of the
    // paragraph's text. 709 twips is 1.25 cm, rounded.
    EXPECT_DOUBLE_EQ(blockOf(doc, "\u2022\tPierwszy").blockFormat().leftMargin(), 709 / kTwipsPerPixel);
    // Negative, so the first line starts left of the rest and the bullet hangs in the margin.
    EXPECT_DOUBLE_EQ(blockOf(doc, "\u2022\tPierwszy").blockFormat().textIndent(), -283 / kTwipsPerPixel);
}

// Written by hand the way WordPad writes a Polish document: Windows-1250 escapes, a Central European font,
// old-style numbering, CR LF line ends and a NUL after the last brace.
TEST(RtfFiles, WordPadStyleWindows1250)
{
    QTextDocument doc;
    read(fixture("wordpad-style-1250.rtf"), doc);
    EXPECT_EQ(paragraphs(doc), (std::vector<std::string>{
                                   "Tytuł dokumentu",
                                   "Zwykły tekst z pogrubieniem, kursywą i podkreśleniem.",
                                   "Czerwony i niebieski tekst.",
                                   "1.\tPierwszy krok",
                                   "2.\tDrugi krok",
                                   "English text \u201Cquoted\u201D.",
                               }));
    EXPECT_TRUE(bold(formatOf(doc, "Tytuł")));
    EXPECT_DOUBLE_EQ(formatOf(doc, "Tytuł").fontPointSize(), 14);
    EXPECT_EQ(blockOf(doc, "Tytuł").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_FALSE(bold(formatOf(doc, "Zwykły")));
    EXPECT_DOUBLE_EQ(formatOf(doc, "Zwykły").fontPointSize(), 11);
    // The three channels all differ, so a mix-up of red, green and blue would be noticed.
    EXPECT_EQ(formatOf(doc, "niebieski").foreground().color(), QColor(0, 77, 187));
    // 48 and -24 pixels are what \li720 and \fi-360 come to.
    EXPECT_DOUBLE_EQ(blockOf(doc, "2.").blockFormat().leftMargin(), 48);
    EXPECT_DOUBLE_EQ(blockOf(doc, "2.").blockFormat().textIndent(), -24);
}

// A file cut short after a paragraph mark reads as the paragraphs before the cut.
TEST(RtfFiles, FilesCutAfterAParagraphMarkKeepTheParagraphsBefore)
{
    for (const char* name : {"libreoffice-formatting.rtf", "libreoffice-structure.rtf", "wordpad-style-1250.rtf"}) {
        SCOPED_TRACE(name);
        const QByteArray data = slurp(fixture(name));
        QTextDocument whole;
        ASSERT_TRUE(readRtf(data, whole));
        // The paragraphs of the uncut file are the reference: each shortened copy has to give the
        // first few of them, unchanged.
        const std::vector<std::string> all = paragraphs(whole);
        std::size_t marks = 0;
        // Tries every paragraph mark in turn, including those in parts that are not shown, and
        // reads the file from its start each time.
        for (qsizetype at = data.indexOf("\\par"); at >= 0; at = data.indexOf("\\par", at + 1)) {
            // A mark that ends the data has no next byte; a space stands in for it, so the mark
            // still counts as a whole word.
            const char next = at + 4 < data.size() ? data[at + 4] : ' ';
            if (std::isalnum(static_cast<unsigned char>(next)))
                continue; // a longer word such as \pard
            QTextDocument cut;
            // Four bytes past the backslash keeps \par itself and drops all that follows, so the
            // groups still open at that point are never closed.
            ASSERT_TRUE(readRtf(QByteArrayView(data).first(at + 4), cut));
            std::vector<std::string> got = paragraphs(cut);
            // A document without text still has one empty block, which would otherwise be compared
            // with the first real paragraph.
            if (got == std::vector<std::string>{""})
                got.clear(); // cut before the first paragraph of the body
            // Has to stop the test, since the range below would run past the end of the reference
            // if the cut file gave more paragraphs than the whole one.
            ASSERT_LE(got.size(), all.size());
            EXPECT_EQ(got,
                      std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(got.size())));
            ++marks;
        }
        // Without this the loop would pass for a file in which no paragraph mark was found.
        EXPECT_GT(marks, 0u);
    }
}

// The help text we ship: Windows-1250 RTF in plain ASCII bytes, read whole, with its headings in bold.
TEST(RtfFiles, ShippedHelpText)
{
    const QByteArray data = slurp(QStringLiteral(MORVEL_HELP_SOURCE));
    EXPECT_TRUE(data.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
    // ASSERT ends the test at the first byte outside ASCII, rather than reporting one failure for
    // each. The cast matters where char is signed, because such a byte would be negative and pass
    // as less than 0x80.
    for (const char c : data)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "Polish letters are written as \\'hh escapes";
    QTextDocument doc;
    ASSERT_TRUE(readRtf(data, doc));
    const QString text = doc.toPlainText();
    // Words from the text, including names with accented letters, so both a missing passage and a
    // wrong code page are noticed.
    for (const char* phrase : {"Szyfruj",
                               "Rozszyfruj",
                               "Katalog",
                               "Dodaj wszystkie",
                               "Wycofaj",
                               "Czyść",
                               "Zniszcz",
                               "Zmiana nazwy",
                               "Hasło widoczne",
                               "Hasło ukryte",
                               ".zak",
                               "Morvel.ini",
                               "DefaultPassword",
                               "AuthorName",
                               "AuthorWebAddress",
                               "uzo",
                               "F1",
                               "Esc",
                               "cztery",
                               "Windows-1250"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(phrase))) << phrase;
    // A backslash or brace in the text would mean that markup was taken for content, and U+FFFD
    // that some character could not be decoded.
    for (const QChar c : {QChar(u'\\'), QChar(u'{'), QChar(u'}'), QChar(QChar::ReplacementCharacter)})
        EXPECT_FALSE(text.contains(c)) << "a stray " << QString(c).toStdString() << " in the text";
    // Counts runs, not paragraphs, so a heading split into two bold runs adds two. The check below
    // is therefore a lower bound.
    int boldRuns = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            boldRuns += bold(it.fragment().charFormat()) ? 1 : 0;
    }
    EXPECT_GE(boldRuns, 4) << "headings";

    // The build puts the same file beside the program.
    EXPECT_EQ(slurp(QStringLiteral(MORVEL_HELP_BUILT)), data);
}

} // namespace
