#include "core/check/PasswordCheck.h"
#include "core/cipher/Key.h"
#include "core/text/Error.h"
#include "support/TestFiles.h"

#include <QString>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace morvel;
using namespace morvel::test;
using namespace std::literals;

namespace {

// Small real files of many kinds (tests/core/fixtures/password).
std::string fixture(const std::string& name)
{
    return readFile(std::string(MORVEL_PASSWORD_FIXTURES) + "/" + name);
}

std::string bytesOf(const QString& password)
{
    return passwordBytes(password);
}

std::string encrypted(std::string plain, const std::string& password)
{
    Key(password).apply(reinterpret_cast<std::uint8_t*>(plain.data()), plain.size(), 0);
    return plain;
}

std::string patternOf(const std::string& password)
{
    const Key key(password);
    return std::string(key.pattern().begin(), key.pattern().end());
}

// The kind as the tables name it: a format's own name, "text" or "certificate".
std::string kindName(const ContentKind& kind)
{
    return kind.word == KindWord::Text ? "text" : kind.word == KindWord::Certificate ? "certificate" : kind.format;
}

struct Sample {
    const char* file;
    const char* kind;
};

const Sample kSamples[] = {
    {"obraz.png", "PNG"},          {"zdjecie.jpg", "JPEG"},  {"animacja.gif", "GIF"},    {"dokument.pdf", "PDF"},
    {"dokument.odt", "ODT"},       {"archiwum.zip", "ZIP"},  {"notatki.txt.gz", "gzip"}, {"bez-nazwy.gz", "gzip"},
    {"notatki.txt.bz2", "bzip2"},  {"notatki.txt.xz", "XZ"}, {"kopia.tar", "tar"},       {"baza.sqlite3", "SQLite"},
    {"nagranie.wav", "WAV"},       {"pomoc.rtf", "RTF"},     {"obiekt.o", "ELF"},        {"polski-utf8.txt", "text"},
    {"polski-cp1250.txt", "text"}, {"dane.csv", "text"},     {"zrodlo.cpp", "text"},
};

const QString kPasswords[] = {QStringLiteral("Pies"), QStringLiteral("uzo"),           QStringLiteral("żółw"),
                              QStringLiteral("k"),    QStringLiteral("Tajne hasło 7"), QStringLiteral("1984")};

} // namespace

TEST(PasswordCheck, RightPasswordFitsEveryKind)
{
    for (const Sample& s : kSamples) {
        const std::string plain = fixture(s.file);
        for (const QString& password : kPasswords) {
            const std::string pw = bytesOf(password);
            const PasswordJudgement j = checkPassword(s.file, encrypted(plain, pw), Key(pw));
            EXPECT_EQ(j.fit, PasswordFit::Fits) << s.file << " with " << password.toStdString();
            EXPECT_EQ(kindName(j.kind), s.kind) << s.file;
        }
    }
}

TEST(PasswordCheck, AWrongByteInAnyColumnIsCaught)
{
    // Each key byte governs one column (offset mod 4); whichever column a wrong byte is in, and
    // however it differs, the head no longer fits its kind.
    const std::uint8_t differences[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x5A, 0xFF};
    for (const Sample& s : kSamples) {
        const std::string plain = fixture(s.file).substr(0, kPasswordCheckHead);
        for (int column = 0; column < 4; ++column) {
            for (std::uint8_t d : differences) {
                std::string wrong = plain;
                for (std::size_t i = column; i < wrong.size(); i += 4)
                    wrong[i] = static_cast<char>(wrong[i] ^ d);
                const PasswordJudgement j = judgeDecryptedHead(s.file, wrong);
                EXPECT_EQ(j.fit, PasswordFit::DoesNotFit) << s.file << " column " << column << " xor " << int(d);
                EXPECT_EQ(kindName(j.kind), s.kind) << s.file;
            }
        }
    }
}

TEST(PasswordCheck, TypicalSlipsAreCaught)
{
    // One of the first four characters mistyped, Caps Lock, the prefilled "uzo" (also typed in
    // front of the password), another password altogether.
    const QString rights[] = {QStringLiteral("Pies"), QStringLiteral("kotek12"), QStringLiteral("Zażółć"),
                              QStringLiteral("abc"), QStringLiteral("M0rv3l!")};
    for (const Sample& s : kSamples) {
        const std::string plain = fixture(s.file);
        for (const QString& right : rights) {
            QStringList wrongs = {QStringLiteral("uzo"), QStringLiteral("uzo") + right, QStringLiteral("Marzec2024")};
            QString swapped;
            for (QChar c : right)
                swapped += c.isUpper() ? c.toLower() : c.toUpper();
            wrongs << swapped;
            for (int at = 0; at < std::min<int>(4, static_cast<int>(right.size())); ++at)
                for (QChar c : {QChar(u'x'), QChar(u'5'), QChar(u'ę'), QChar(u'#')}) {
                    QString typo = right;
                    typo[at] = c;
                    wrongs << typo;
                }
            const std::string enc = encrypted(plain, bytesOf(right));
            for (const QString& wrong : wrongs) {
                if (patternOf(bytesOf(wrong)) == patternOf(bytesOf(right)))
                    continue; // the same four effective bytes: not wrong at all
                const PasswordJudgement j = checkPassword(s.file, enc, Key(bytesOf(wrong)));
                EXPECT_EQ(j.fit, PasswordFit::DoesNotFit)
                    << s.file << ": " << right.toStdString() << " tried as " << wrong.toStdString();
            }
        }
    }
}

TEST(PasswordCheck, ANameThatPromisesNothingIsJudgedByContent)
{
    const std::string text = fixture("polski-utf8.txt");
    const std::string png = fixture("obraz.png");
    for (const char* name : {"dane.xyz123", "kopia.zak", "bez rozszerzenia", "baza.db", "dane.bin", ""}) {
        EXPECT_TRUE(promisedKind(name).empty()) << name;
        // What the head is under the right key: fits, named by content.
        const PasswordJudgement t = checkPassword(name, encrypted(text, "Pies"), Key("Pies"));
        EXPECT_EQ(t.fit, PasswordFit::Fits) << name;
        EXPECT_EQ(kindName(t.kind), "text") << name;
        const PasswordJudgement p = checkPassword(name, encrypted(png, "Pies"), Key("Pies"));
        EXPECT_EQ(p.fit, PasswordFit::Fits) << name;
        EXPECT_EQ(kindName(p.kind), "PNG") << name;
        // Nothing under the given key, a PNG or text under another: wrong.
        for (const char* wrong : {"pIES", "uzo", "Pias"}) {
            EXPECT_EQ(checkPassword(name, encrypted(png, "Pies"), Key(wrong)).fit, PasswordFit::DoesNotFit) << name;
            EXPECT_EQ(checkPassword(name, encrypted(text, "Pies"), Key(wrong)).fit, PasswordFit::DoesNotFit) << name;
        }
        // Bytes that no key makes anything: no judgement.
        EXPECT_EQ(checkPassword(name, randomBytes(3000, 5), Key("Pies")).fit, PasswordFit::CannotJudge) << name;
    }
}

TEST(PasswordCheck, NoAlarmWithoutEvidence)
{
    const std::string png = fixture("obraz.png");
    // Too short for any evidence, or the same under every key (zeros, one byte repeated).
    EXPECT_EQ(judgeDecryptedHead("a.png", png.substr(0, 3)).fit, PasswordFit::CannotJudge);
    EXPECT_EQ(judgeDecryptedHead("a.png", "").fit, PasswordFit::CannotJudge);
    EXPECT_NE(judgeDecryptedHead("a.png", "\x89PNX\r\n").fit, PasswordFit::DoesNotFit);
    for (const char* name : {"film.mov", "a.png", "a.txt", "a.doc", "plik"}) {
        EXPECT_NE(judgeDecryptedHead(name, std::string(5000, '\0')).fit, PasswordFit::DoesNotFit) << name;
        EXPECT_NE(judgeDecryptedHead(name, std::string(5000, 'x')).fit, PasswordFit::DoesNotFit) << name;
        EXPECT_NE(judgeDecryptedHead(name, encrypted(std::string(5000, '\0'), "Pies")).fit, PasswordFit::DoesNotFit)
            << name;
    }
    // A PNG whose rules are broken (a chunk of Apple's before the header) is still no misfit.
    std::string cgbi = png;
    cgbi.replace(12, 4, "CgBI");
    EXPECT_NE(judgeDecryptedHead("ikona.png", cgbi).fit, PasswordFit::DoesNotFit);
}

TEST(PasswordCheck, ShortTextIsJudgedWhereLettersBecomeControls)
{
    const std::string note = "Kup mleko i chleb.\n";
    EXPECT_EQ(judgeDecryptedHead("notatka.txt", note).fit, PasswordFit::Fits);
    // Caps Lock turns the spaces into NULs and the letters stay letters: no single key explains it
    // with only a few bytes, but "uzo" and another password make control characters.
    for (const char* wrong : {"uzo", "\x01\x02\x03\x04"}) {
        EXPECT_EQ(checkPassword("notatka.txt", encrypted(note, "Pies"), Key(wrong)).fit, PasswordFit::DoesNotFit)
            << wrong;
    }
}

TEST(PasswordCheck, FilesThatAreNotWhatTheirNameSaysAreNotCalledWrong)
{
    // Under the right password these are what they are; the check must not blame the password.
    const std::string text = fixture("polski-utf8.txt");
    const std::string png = fixture("obraz.png");
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"zdjecie.jpg", png},                  // a PNG named as a JPEG
        {"dokument.pdf", text},                // an error page saved as a PDF
        {"obraz.png", fixture("zrodlo.cpp")},  // source code named as an image
        {"notatki.txt", randomBytes(3000, 5)}, // binary data named as text
        {"notatki.txt", png},                  // an image named as text
        {"notatki.txt", std::string("\xFF\xFE", 2) +
                            [&] { // UTF-16, which is not judged as text
                                std::string wide;
                                for (char c : text.substr(0, 1500))
                                    wide += std::string{c, '\0'};
                                return wide;
                            }()},
        {"rosyjski.txt",
         [] { // another 8-bit code page
             QStringEncoder cp1251("windows-1251");
             const QString russian =
                 QStringLiteral("Осенью город становится тише. Утром над рекой стоит туман, а трамваи на мосту "
                                "будто выезжают из облака. Люди идут на работу быстрее, чем летом, и только у "
                                "киоска с пирожками кто-нибудь всегда останавливается.\n");
             return cp1251.isValid() ? QByteArray(cp1251.encode(russian.repeated(6))).toStdString() : std::string();
         }()},
        {"tabela.txt",
         [] { // columns of fixed width
             std::string t;
             for (int i = 0; i < 120; ++i)
                 t += std::to_string(1000 + i * 7) + "   " + std::to_string(20 + i % 9) + ".5  \n";
             return t;
         }()},
    };
    for (const auto& c : cases) {
        const std::string enc = encrypted(c.content, "Pies");
        EXPECT_NE(checkPassword(c.name, enc, Key("Pies")).fit, PasswordFit::DoesNotFit) << c.name;
    }
}

TEST(PasswordCheck, NamesAreJudgedByTheirLastComponentInAnyCase)
{
    const std::string text = fixture("polski-utf8.txt");
    const std::string pdf = fixture("dokument.pdf");
    EXPECT_EQ(judgeDecryptedHead("/home/jan/raport.pdf/notatki.txt", text).fit, PasswordFit::Fits);
    EXPECT_EQ(judgeDecryptedHead("/HOME/JAN/RAPORT.PDF", pdf).fit, PasswordFit::Fits);
    const PasswordJudgement caps = checkPassword("RAPORT.PDF", encrypted(pdf, "Pies"), Key("pies"));
    EXPECT_EQ(caps.fit, PasswordFit::DoesNotFit);
    EXPECT_EQ(kindName(caps.kind), "PDF");
    // Names that are not UTF-8 (Windows-1250 bytes) are judged too.
    EXPECT_EQ(judgeDecryptedHead("\xBF\xF3\xB3w.pdf", pdf).fit, PasswordFit::Fits);
    const struct {
        const char* name;
        const char* kind;
    } kinds[] = {{"raport.pdf", "PDF"}, {"a.docx", "DOCX"},    {"a.tar.gz", "tar.gz"}, {"notatki.txt", "text"},
                 {"Makefile", "text"},  {"skrypt.py", "text"}, {"obraz.PNG", "PNG"},   {"czcionka.ttf", "TrueType"}};
    for (const auto& k : kinds)
        EXPECT_EQ(kindName(promisedKind(k.name)), k.kind) << k.name;
}

namespace {

// Text as other encodings hold it: UTF-16 and UTF-32 of Polish with typographic quotes and dashes (whose
// bytes one by one are control characters), and Russian in Windows-1251 (all its letters above 127).
std::string wide(const QString& text, int width, bool little, bool bom)
{
    std::string out;
    const auto put = [&](char32_t v) {
        for (int k = 0; k < width; ++k) {
            const int shift = 8 * (little ? k : width - 1 - k);
            out += static_cast<char>((v >> shift) & 0xFF);
        }
    };
    if (bom)
        put(0xFEFF);
    for (const char32_t v : text.toUcs4())
        put(v);
    return out;
}

std::string windows1251(const QString& text)
{
    std::string out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out += static_cast<char>(u >= 0x410 && u <= 0x44F ? 0xC0 + (u - 0x410) : u < 0x80 ? u : '?');
    }
    return out;
}

QString repeated(const QString& text, int times)
{
    QString all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

} // namespace

TEST(PasswordCheck, TextInOtherEncodingsIsJudgedBothWays)
{
    const QString polish = repeated(QStringLiteral("Raport kwartalny — „wyniki” są dobre, a ich ocena ’24 też.\n"
                                                   "Zażółć gęślą jaźń; sprzedaż wzrosła o 12 procent.\n"),
                                    12);
    const QString russian =
        repeated(QStringLiteral("Отчет готов, спасибо за помощь. Завтра обсудим план работ.\n"), 12);
    const struct {
        const char* what;
        std::string bytes;
    } texts[] = {
        {"UTF-16LE", wide(polish, 2, true, false)},  {"UTF-16LE BOM", wide(polish, 2, true, true)},
        {"UTF-16BE", wide(polish, 2, false, false)}, {"UTF-16BE BOM", wide(polish, 2, false, true)},
        {"Windows-1251", windows1251(russian)},
    };
    for (const auto& t : texts) {
        for (const QString& right : {QStringLiteral("Pies"), QStringLiteral("k0t!")}) {
            const std::string enc = encrypted(t.bytes, bytesOf(right));
            EXPECT_EQ(checkPassword("raport.txt", enc, Key(bytesOf(right))).fit, PasswordFit::Fits) << t.what;
            for (const QString& wrong : {QStringLiteral("uzo"), QStringLiteral("Marzec2024")})
                EXPECT_EQ(checkPassword("raport.txt", enc, Key(bytesOf(wrong))).fit, PasswordFit::DoesNotFit)
                    << t.what << " " << right.toStdString() << " tried as " << wrong.toStdString();
        }
    }
}

TEST(PasswordCheck, KindsKnownOnlyByTheSystemsMagicAreJudged)
{
    // JPEG 2000 and FITS (a header of text) are not among the program's own formats; the system's MIME
    // database knows them by their first bytes.
    std::string jp2("\0\0\0\x0CjP  \r\n\x87\n\0\0\0\x14"
                    "ftypjp2 \0\0\0\0jp2 \0\0\0\x2Djp2hihdr",
                    44);
    jp2 += randomBytes(2000, 7);
    std::string fits;
    for (const char* card :
         {"SIMPLE  =                    T", "BITPIX  =                   16", "NAXIS   =                    2", "END"})
        fits += (std::string(card) + std::string(80, ' ')).substr(0, 80);
    fits += randomBytes(2000, 8);
    const struct {
        const char* name;
        const std::string& plain;
    } files[] = {{"skan.jp2", jp2}, {"niebo.fits", fits}};
    for (const auto& f : files) {
        const std::string enc = encrypted(f.plain, "Pies");
        EXPECT_EQ(checkPassword(f.name, enc, Key("Pies")).fit, PasswordFit::Fits) << f.name;
        for (const char* wrong : {"uzo", "pIES", "Pias"})
            EXPECT_EQ(checkPassword(f.name, enc, Key(wrong)).fit, PasswordFit::DoesNotFit) << f.name << " " << wrong;
    }
}

namespace {

// One ASN.1 element: a tag, the length in its shortest form, the contents.
std::string der(std::uint8_t tag, const std::string& contents)
{
    std::string out(1, static_cast<char>(tag));
    const std::size_t n = contents.size();
    if (n < 0x80)
        out += static_cast<char>(n);
    else if (n < 0x100)
        out += "\x81"s + static_cast<char>(n);
    else
        out += "\x82"s + static_cast<char>(n >> 8) + static_cast<char>(n & 0xFF);
    return out + contents;
}

std::string derSequence(std::initializer_list<std::string> elements)
{
    std::string contents;
    for (const std::string& e : elements)
        contents += e;
    return der(0x30, contents);
}

// A positive INTEGER of `n` random bytes, as DER writes a key's numbers.
std::string derNumber(std::size_t n, unsigned seed)
{
    return der(0x02, "\0"s + randomBytes(n, seed));
}

std::string derCertificate()
{
    const std::string sha256Rsa = derSequence({der(0x06, "\x2A\x86\x48\x86\xF7\x0D\x01\x01\x0B"), der(0x05, "")});
    const std::string name = der(0x31, derSequence({der(0x06, "\x55\x04\x03"), der(0x0C, "Morvel, dzial testow")}));
    const std::string tbs = derSequence(
        {der(0xA0, der(0x02, "\x02")), der(0x02, "\x01" + randomBytes(15, 31)), sha256Rsa, derSequence({name}),
         derSequence({der(0x17, "260101120000Z"), der(0x17, "361231120000Z")}), derSequence({name}),
         derSequence({derSequence({der(0x06, "\x2A\x86\x48\x86\xF7\x0D\x01\x01\x01"), der(0x05, "")}),
                      der(0x03, "\0"s + derSequence({derNumber(256, 32), der(0x02, "\x01\x00\x01"s)}))})});
    return derSequence({tbs, sha256Rsa, der(0x03, "\0"s + randomBytes(256, 33))});
}

std::string derRsaKey()
{
    return derSequence({der(0x02, "\0"s), derNumber(256, 34), der(0x02, "\x01\x00\x01"s), derNumber(255, 35),
                        derNumber(128, 36), derNumber(128, 37), derNumber(128, 38), derNumber(128, 39),
                        derNumber(128, 40)});
}

std::string le32(std::uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

std::string be32(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string padded(std::string head, std::size_t size, char with = '\0')
{
    head.resize(size, with);
    return head;
}

// MPEG-1 layer III frames at 128 kbit/s and 44.1 kHz: 417 bytes each, a header and data.
std::string mpegFrames(int n, unsigned seed)
{
    std::string frames;
    for (int i = 0; i < n; ++i)
        frames += "\xFF\xFB\x90\x64"s + randomBytes(413, seed + i);
    return frames;
}

// ADTS frames of AAC audio (LC, 44.1 kHz, stereo) of `length` bytes each.
std::string adtsFrames(int n, std::size_t length, unsigned seed)
{
    std::string frames;
    for (int i = 0; i < n; ++i)
        frames += "\xFF\xF1\x50"s + static_cast<char>(0x80 | (length >> 11 & 3)) +
                  static_cast<char>(length >> 3 & 0xFF) + static_cast<char>((length & 7) << 5 | 0x1F) + "\xFC"s +
                  randomBytes(length - 7, seed + i);
    return frames;
}

} // namespace

TEST(PasswordCheck, StructuredKindsAreJudgedBothWays)
{
    // Small heads made as the programs that write these kinds make them, then data.
    std::string dds = "DDS " + le32(124) + le32(0x1007) + le32(256) + le32(256) + le32(0) + le32(0) + le32(1);
    dds = padded(dds, 76) + le32(32) + le32(4) + "DXT1" + randomBytes(1500, 41);
    const std::string dwg = "AC1018"s + std::string(5, '\0') + "\x68\x03\xC0\x03\x00"s + randomBytes(1800, 42);
    const std::string oneNote =
        padded("\xE4\x52\x5C\x7B\x8C\xD8\xA7\x4D\xAE\xB1\x53\x78\xD0\x29\x96\xD3"s + randomBytes(16, 43), 96) +
        randomBytes(1500, 44);
    const std::string chm = "ITSF" + le32(3) + le32(0x60) + le32(1) + randomBytes(4, 45) + le32(0x409) +
                            "\x10\xFD\x01\x7C\xAA\x7B\xD0\x11\x9E\x0C\x00\xA0\xC9\x22\xE6\xEC"s +
                            "\x11\xFD\x01\x7C\xAA\x7B\xD0\x11\x9E\x0C\x00\xA0\xC9\x22\xE6\xEC"s + randomBytes(1500, 46);
    std::string sgi = "\x01\xDA\x01\x01\x00\x03\x01\x40\x00\xF0\x00\x03"s + std::string(4, '\0') + "\x00\x00\x00\xFF"s;
    sgi = padded(padded(sgi, 24) + "kwiaty", 104) + std::string(408, '\0') + randomBytes(1500, 47);
    std::string flic = "\x12\xAF\x01\x00\x40\x01\xC8\x00\x08\x00\x03\x00\x05\x00\x00\x00"s;
    flic = padded(flic, 124) + randomBytes(1872, 48);
    flic = le32(static_cast<std::uint32_t>(flic.size() + 4)) + flic;
    // Berkeley DB's metadata page: LSN, page number, magic, version, page size.
    const std::string bdb = padded(std::string(12, '\0') + le32(0x053162) + le32(9) + le32(4096) + "\x01\x01"s, 512) +
                            randomBytes(1500, 50);
    // TGA has no magic: an uncompressed true-colour header, then pixels.
    const std::string tga = "\0\0\x02\0\0\0\0\0\0\0\0\0\xC8\0\x20\0\x20\x08"s + randomBytes(2000, 51);
    // DOS EPS: the binary header, then the TIFF preview it points to at 30.
    std::string eps = "\xC5\xD0\xD3\xC6"s + le32(0x1000) + le32(0x5000) + le32(0) + le32(0) + le32(30) + le32(0xF00) +
                      "\xFF\xFF"s + "II*\0\x08\0\0\0"s;
    eps += randomBytes(2000, 52);
    // A Windows 3 program: the DOS header with its reserved words zero, a stub, the NE header it points to.
    const std::string ne = padded(padded("MZ\x80\0\x01\0\0\0\x04\0\x10\0\xFF\xFF\0\0\xB8\0\0\0\0\0\0\0\x40\0"s, 0x3C) +
                                      le32(0x80) + randomBytes(0x40, 53),
                                  0x80) +
                           "NE\x05\x0A"s + randomBytes(1200, 54);
    // A JPEG 2000 codestream: SIZ for one 8-bit component of 64 × 64, COD, QCD, the first tile.
    const std::string j2c = "\xFF\x4F\xFF\x51\x00\x29\x00\x00"s + be32(64) + be32(64) + be32(0) + be32(0) + be32(64) +
                            be32(64) + be32(0) + be32(0) + "\x00\x01\x07\x01\x01"s + "\xFF\x52\x00\x0C"s +
                            randomBytes(10, 61) + "\xFF\x5C\x00\x04\x40\x48\xFF\x90"s + randomBytes(1500, 62);
    // Apple's icons: a table of contents, then two images.
    const std::string icns = "icns" + be32(8 + 24 + 1008 + 264) + "TOC " + be32(24) + "is32" + be32(1008) + "s8mk" +
                             be32(264) + "is32" + be32(1008) + randomBytes(1000, 63) + "s8mk" + be32(264) +
                             randomBytes(256, 64);
    // RAR 4: the signature, the main header, a file's header.
    const std::string rar = "Rar!\x1A\x07\x00\xCF\x90\x73\x00\x00\x0D\x00"s + std::string(6, '\0') +
                            randomBytes(2, 65) + "\x74\x00\x80\x2D\x00"s + randomBytes(1500, 66);
    // PCX: 320 × 200, 8 bits, run-length encoded, one plane.
    const std::string pcx = padded(padded("\x0A\x05\x01\x08\0\0\0\0\x3F\x01\xC7\x00\x48\x00\x48\x00"s, 16) +
                                       randomBytes(48, 67) + "\x00\x01\x40\x01\x01\x00"s,
                                   128) +
                            randomBytes(1500, 68);
    // ASF (a WMA file): the header object with five objects in it, then the first of them.
    const std::string asf = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"s + le32(0x14E6) +
                            le32(0) + le32(5) + "\x01\x02"s + randomBytes(1500, 69);
    // A whole uncompressed Flash movie: its length, the frame's rectangle, rate and count.
    std::string swf = "\x78\x00\x05\x5F\x00\x00\x0F\xA0\x00\x00\x18\x01\x00"s + randomBytes(1200, 70);
    swf = "FWS\x0A"s + le32(static_cast<std::uint32_t>(swf.size() + 8)) + swf;
    // A DASH segment: a segment type box, a segment index, a movie fragment.
    const std::string segment = "\0\0\0\x18styp"s + "msdh" + le32(0) + "msdhmsix" + be32(44) + "sidx" +
                                randomBytes(36, 71) + be32(1200) + "moof" + randomBytes(1500, 72);
    // OpenRaster: a zip whose first entry, the stored "mimetype", was written empty.
    const std::string xml = "<?xml version='1.0' encoding='UTF-8'?>\n<image w=\"640\" h=\"480\"><stack/></image>\n";
    const std::string ora = "PK\x03\x04\x14\0\0\0\0\0\x55\x14\x92\x5D"s + le32(0) + le32(0) + le32(0) +
                            "\x08\0\0\0mimetype"s + "PK\x03\x04\x14\0\0\0\0\0\x55\x14\x92\x5D"s + randomBytes(4, 73) +
                            le32(static_cast<std::uint32_t>(xml.size())) +
                            le32(static_cast<std::uint32_t>(xml.size())) + "\x09\0\0\0stack.xml"s + xml +
                            "PK\x01\x02"s + randomBytes(200, 74);
    // S/MIME compressed data in BER's indefinite lengths, as mail programs write it.
    const std::string compressed =
        "\x30\x80\x06\x0B\x2A\x86\x48\x86\xF7\x0D\x01\x09\x10\x01\x09\xA0\x80\x30\x80"s +
        "\x02\x01\x00\x30\x0D\x06\x0B\x2A\x86\x48\x86\xF7\x0D\x01\x09\x10\x03\x08"s +
        "\x30\x80\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x01\xA0\x80\x24\x80\x04\x82\x02\x58"s + randomBytes(600, 75) +
        std::string(12, '\0');
    // A camera's JPEG whose second APP0 (Canon's CIFF) says it is two bytes shorter than it is.
    const std::string camera = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"s +
                               "\xFF\xE0\x00\x40II\x1A\x00\x00\x00HEAPCCDR"s + randomBytes(50, 76) +
                               "\xFF\xDB\x00\x43\x00"s + randomBytes(64, 77) +
                               "\xFF\xC0\x00\x11\x08\x00\xF0\x01\x40\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"s +
                               "\xFF\xC4\x00\x1F\x00"s + randomBytes(28, 78) +
                               "\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00"s + randomBytes(1500, 79);
    // A Lotus 1-2-3 worksheet: the beginning of the file, then records of cells, each a type and a length.
    std::string worksheet = "\x00\x00\x02\x00\x06\x04\x06\x00\x08\x00\x00\x00\x00\x00\x0E\x00\x62\x00"s;
    // Quattro Pro for Windows writes the same records after a beginning of its own.
    std::string quattro = "\x00\x00\x02\x00\x01\x10\xC9\x00\x02\x00\x00\x06"s;
    for (unsigned row = 0; row < 120; ++row) {
        worksheet += "\x0E\x00\x0D\x00\xFF"s + le32(row) + randomBytes(8, 80 + row);
        quattro += "\x0E\x00\x0D\x00\xFF"s + le32(row) + randomBytes(8, 200 + row);
    }
    const struct {
        const char* name;
        std::string plain;
    } files[] = {
        {"budzet.wk1", worksheet},
        {"budzet.wb1", quattro},
        {"aparat.jpg", camera},
        {"segment.m4s", segment},
        {"obraz.ora", ora},
        {"list.p7z", compressed},
        {"uruchom.jar", "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n" + ora}, // a launch script in front
        {"kafel.j2k", j2c},
        {"ikony.icns", icns},
        {"archiwum.rar", rar},
        {"stary.pcx", pcx},
        {"utwor.wma", asf},
        {"animacja.swf", swf},
        {"piosenka.mp3", std::string(300, '\0') + mpegFrames(8, 60)}, // zero padding in front
        {"nagranie.mp3", padded("TAGTytu\xB3", 33) + padded("Wykonawca", 30) + padded("Album", 30) + "2024" +
                             std::string(30, '\0') + "\x0C" + mpegFrames(8, 70)}, // ID3v1 in front
        {"dzwiek.aac", adtsFrames(10, 371, 80)},
        {"dzwiek.mp3", adtsFrames(10, 371, 90)}, // AAC under an MP3's name
        {"baza.db", bdb},
        {"obraz.tga", tga},
        {"rysunek.eps", eps},
        {"program.exe", ne},
        {"certyfikat.der", derCertificate()},
        {"klucz.der", derRsaKey()},
        {"tekstura.dds", dds},
        {"plan.dwg", dwg},
        {"notes.one", oneNote},
        {"pomoc.chm", chm},
        {"kwiaty.sgi", sgi},
        {"film.fli", flic},
    };
    for (const auto& f : files) {
        for (const char* right : {"Pies", "k0t!"}) {
            const std::string enc = encrypted(f.plain, right);
            EXPECT_EQ(checkPassword(f.name, enc, Key(right)).fit, PasswordFit::Fits) << f.name << " " << right;
            for (const char* wrong : {"uzo", "pIES", "Pias", "Marzec2024"})
                EXPECT_EQ(checkPassword(f.name, enc, Key(wrong)).fit, PasswordFit::DoesNotFit)
                    << f.name << " " << right << " tried as " << wrong;
        }
    }
    // DER whose structure breaks after its first elements (random bytes behind a key's header) is not
    // taken for one that a wrong key scrambled.
    const std::string broken = derRsaKey().substr(0, 12) + randomBytes(1162, 49);
    EXPECT_NE(judgeDecryptedHead("klucz.der", broken).fit, PasswordFit::DoesNotFit);
}

TEST(PasswordCheck, RecordsSplitByInformationSeparatorsRaiseNoAlarm)
{
    // A library record (MARC): a directory of digits, then fields and subfields split by 0x1E and 0x1F.
    std::string record = "01448nam a2200169 a 4500001001400000003001200014100003600026245009000062";
    for (int i = 0; i < 20; ++i)
        record += "\x1e  \x1f"
                  "aSoldevila Mat\xc3\xad"
                  "as, Pau\x1f"
                  "eauthor.\x1e"
                  "00\x1f"
                  "aRecursos humanos en el "
                  "alojamiento\x1f"
                  "h[electronic resource]";
    EXPECT_NE(judgeDecryptedHead("rekord.mrc", record).fit, PasswordFit::DoesNotFit);
    EXPECT_NE(judgeDecryptedHead("rekord", record).fit, PasswordFit::DoesNotFit);
}

TEST(PasswordCheck, AnExtensionOfTwoKindsFitsEither)
{
    // ".pm" is a Perl module or a PageMaker document: Perl fits, garbage fits neither.
    const std::string perl =
        "package Morvel::Klucz;\n\nuse strict;\nuse warnings;\n\n"
        "# Zwraca wzorzec czterech bajtów hasła.\nsub wzorzec {\n    my ($haslo) = @_;\n"
        "    my @znaki = split //, $haslo;\n    return join '', map { $znaki[$_ % @znaki] } 0 .. 3;\n"
        "}\n\nsub szyfruj {\n    my ($dane, $haslo) = @_;\n    my $k = wzorzec($haslo);\n"
        "    my $wynik = '';\n    for my $i (0 .. length($dane) - 1) {\n"
        "        $wynik .= chr(ord(substr($dane, $i, 1)) ^ ord(substr($k, $i % 4, 1)));\n"
        "    }\n    return $wynik;\n}\n\n1;\n";
    const std::string enc = encrypted(perl, "Pies");
    EXPECT_EQ(checkPassword("Klucz.pm", enc, Key("Pies")).fit, PasswordFit::Fits);
    EXPECT_EQ(checkPassword("Klucz.pm", enc, Key("pIES")).fit, PasswordFit::DoesNotFit);
    EXPECT_EQ(checkPassword("Klucz.pm", enc, Key("uzo")).fit, PasswordFit::DoesNotFit);
}

TEST(KeyRecovery, FindsTheKeyFromTheContent)
{
    for (const Sample& s : kSamples) {
        const std::string plain = fixture(s.file);
        for (const QString& password : kPasswords) {
            const std::string pw = bytesOf(password);
            const KeyRecovery found = recoverKey(std::string(s.file) + ".zak", encrypted(plain, pw).substr(0, 4096));
            ASSERT_FALSE(found.candidates.empty()) << s.file << " with " << password.toStdString();
            const RecoveredKey& best = found.candidates.front();
            // Sure or not, the best candidate is the key; never a wrong key called sure.
            EXPECT_EQ(std::string(best.pattern.begin(), best.pattern.end()), patternOf(pw))
                << s.file << " with " << password.toStdString();
            EXPECT_EQ(kindName(best.kind), s.kind);
        }
    }
    // The ".zak" ending in any case, or none.
    const std::string enc = encrypted(fixture("obraz.png"), "Kot!");
    for (const char* name : {"OBRAZ.PNG.ZAK", "obraz.png.Zak", "obraz.png"}) {
        const KeyRecovery found = recoverKey(name, enc);
        ASSERT_TRUE(found.sure) << name;
        ASSERT_EQ(found.candidates.size(), 1u);
        EXPECT_EQ(formatKeyPattern(found.candidates.front().pattern).text, "Kot!");
    }
}

TEST(KeyRecovery, UnsureOnAmbiguousHeads)
{
    // Numbers only: XOR with 1 swaps digits among themselves, so a column's key byte is in doubt.
    std::string numbers;
    for (int i = 0; numbers.size() < 3000; ++i)
        numbers += std::to_string(100000 + i * 7919 % 900000) + ',' + std::to_string(i % 97) + '\n';
    // A QuickTime file whose type box has no brands: the rules break under the right key.
    std::string mov("\0\0\0\x14"
                    "ftypqt  \0\0\0\0\0\0\0\0"
                    "\0\0\0\x08wide\0\0\x10\0mdat",
                    36);
    mov += randomBytes(3000, 7);
    const struct {
        const char* name;
        std::string plain;
    } cases[] = {{"liczby.csv.zak", numbers}, {"film.mov.zak", mov}, {"krotki.txt.zak", "Ala ma kota.\n"}};
    for (const auto& c : cases) {
        const KeyRecovery found = recoverKey(c.name, encrypted(c.plain, "Pies"));
        EXPECT_FALSE(found.sure && found.candidates.front().pattern != Key("Pies").pattern()) << c.name;
    }
}

TEST(KeyRecovery, SaysSoWhenItCannot)
{
    EXPECT_TRUE(recoverKey("obraz.png.zak", randomBytes(2000, 3)).candidates.empty());
    EXPECT_TRUE(recoverKey("notatki.txt.zak", randomBytes(2000, 4)).candidates.empty());
    EXPECT_TRUE(recoverKey("dane.xyz123.zak", randomBytes(2000, 4)).candidates.empty());
    EXPECT_TRUE(recoverKey("obraz.png.zak", "\x01\x02\x03").candidates.empty());
    EXPECT_TRUE(recoverKey("zera.png.zak", std::string(4000, '\0')).candidates.empty());
}

TEST(KeyPatternText, PrintableCharactersAsTextOtherwiseHex)
{
    const struct {
        std::string bytes;
        const char* text;
        bool hex;
    } cases[] = {
        {"Pies", "Pies", false},          {"\xBF\xF3\xB3w", "żółw", false}, // Windows-1250
        {"a b ", "a b ", false},          {std::string("Pi\0s", 4), "50 69 00 73", true},
        {"Pie\x07", "50 69 65 07", true}, {"Pie\xA0", "50 69 65 A0", true}, // a no-break space looks like a space
        {"Pie\x98", "50 69 65 98", true},                                   // a byte Windows-1250 leaves undefined
    };
    for (const auto& c : cases) {
        KeyPattern p;
        std::copy(c.bytes.begin(), c.bytes.end(), p.begin());
        const KeyPatternText t = formatKeyPattern(p);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.hex, c.hex) << c.text;
    }
}

TEST(PasswordCheck, ReadHeadReadsOnlyTheBeginning)
{
    TempDir dir;
    const std::string big = randomBytes(10000, 9);
    writeFile(dir / "big", big);
    writeFile(dir / "small", "abc");
    EXPECT_EQ(readHead(dir / "big"), big.substr(0, kPasswordCheckHead));
    EXPECT_EQ(readHead(dir / "big", 10), big.substr(0, 10));
    EXPECT_EQ(readHead(dir / "small"), "abc");
    EXPECT_EQ(ioCodeOf([&] { readHead(dir / "missing"); }), 2);
    // A FIFO would block the open; it is refused before.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_THROW(readHead(dir / "fifo"), Error);
    EXPECT_THROW(readHead(dir.path()), Error);
}
