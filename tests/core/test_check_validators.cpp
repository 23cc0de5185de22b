// The check's building blocks on their own: the CRC and deflate validators the formats lean on, the reader
// of the system's magic rules, and the shortcut for the kinds a name promises.
#include "core/check/FileSignatures.h"
#include "core/check/GlobKey.h"
#include "core/check/MagicRules.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>

using namespace morvel;

namespace {

// Raw deflate data as zip and gzip hold it: qCompress's zlib stream without its length, header and
// checksum.
std::string deflated(const std::string& plain, int level)
{
    // qCompress puts a 4-byte length before the 2-byte zlib header, and zlib ends with a 4-byte
    // Adler-32. Hence 6 bytes go from the front and 6 + 4 = 10 from the size.
    const QByteArray z = qCompress(QByteArray::fromStdString(plain), level);
    return z.mid(6, z.size() - 10).toStdString();
}

// Deflate bits, least significant first; Huffman codes go most significant first.
struct BitWriter {
    std::string out;
    // Starts at 8, as if the last byte were full, so the first put() appends a byte before
    // out.back() is touched.
    int used = 8;
    void put(std::uint32_t value, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (used == 8)
                out += '\0', used = 0;
            // Bit i of the value lands on the next free bit of the last byte, counted from the low
            // end: put(1, 1) and then put(1, 2) leave 0b011, which is 0x03.
            out.back() = static_cast<char>(out.back() | ((value >> i) & 1) << used++);
        }
    }
    void code(std::uint32_t code, int n)
    {
        // Going from the top bit down, one bit per put(), reverses the order put() would use for a
        // whole value: code(1, 7) writes six zeros and then the one.
        for (int i = n - 1; i >= 0; --i)
            put(code >> i & 1, 1);
    }
};

std::string sampleText()
{
    std::string text;
    // The repeated words give the compressor matches to refer back to, while the changing number
    // (0, 919, 838, ...) keeps the lines from being identical.
    for (int i = 0; i < 200; ++i)
        text += "Zażółć gęślą jaźń " + std::to_string(i * 7919 % 1000) + " lorem ipsum dolor sit amet\n";
    return text;
}

} // namespace

TEST(CheckValidators, Crc32MatchesTheStandardCheckValues)
{
    EXPECT_EQ(signatures::crc32(""), 0u);
    // The check value published for CRC-32 over the nine ASCII digits; a wrong polynomial, bit
    // order or final inversion would change it.
    EXPECT_EQ(signatures::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(signatures::crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(CheckValidators, DeflateAcceptsWhatZlibWritesWholeOrCut)
{
    const std::string text = sampleText();
    for (const int level : {0, 1, 9}) { // stored, fixed or dynamic codes
        SCOPED_TRACE(level);
        const std::string data = deflated(text, level);
        const signatures::DeflateCheck whole = signatures::checkDeflate(data, data.size());
        EXPECT_TRUE(whole.valid);
        EXPECT_TRUE(whole.streamEnded);
        // Holds only because deflated() removed the checksum; bytes left behind the stream would
        // make the size larger than what is read.
        EXPECT_EQ(whole.bytesRead, data.size());

        // The head of a big file ends anywhere: the end of the input is no error.
        for (const std::size_t cut : {std::size_t{1}, std::size_t{3}, data.size() / 2, data.size() - 1}) {
            // The whole string is passed each time, so only the limit makes the stream look cut,
            // and bytesRead must not go past it.
            const signatures::DeflateCheck part = signatures::checkDeflate(data, cut);
            EXPECT_TRUE(part.valid) << cut;
            EXPECT_FALSE(part.streamEnded) << cut;
            EXPECT_LE(part.bytesRead, cut);
        }
    }
}

TEST(CheckValidators, DeflateRejectsMalformedBlocks)
{
    BitWriter farBack; // fixed codes: the literal 'a', then three bytes from two back
    // The final-block bit, then block type 1 in two bits. Fixed codes put literals 0 to 143 at
    // 0x30 plus their value, so 'a' is 0x91. Only one byte has been produced when distance 2 is
    // asked for, so the copy would start before the output.
    farBack.put(1, 1);
    farBack.put(1, 2);
    farBack.code(0x30 + 'a', 8);
    farBack.code(1, 7);       // length 3
    farBack.code(1, 5);       // distance 2
    BitWriter oversubscribed; // dynamic codes whose code-length code gives 19 codes one bit each
    // Final bit, type 2, then the counts: 0 means 257 literal/length codes, 0 means 1 distance
    // code, and 15 means 4 + 15 = 19 code-length codes. Each of the 19 gets length 1, though one
    // bit can tell only two codes apart.
    oversubscribed.put(1, 1);
    oversubscribed.put(2, 2);
    oversubscribed.put(0, 5);
    oversubscribed.put(0, 5);
    oversubscribed.put(15, 4);
    for (int i = 0; i < 19; ++i)
        oversubscribed.put(1, 3);
    // Input that runs out counts as valid, so more bits follow the lengths to keep the end of the
    // data from hiding the rejection.
    oversubscribed.put(0, 16);
    // In the first case 0x07 is the final bit plus type 3, which deflate reserves. In the second,
    // length 5 is followed by 5 again where its complement 0xFFFA belongs.
    struct Case {
        const char* what;
        std::string data;
    } cases[] = {
        {"reserved block type", std::string("\x07\x00\x00\x00", 4)},
        {"stored length without its complement", std::string("\x01\x05\x00\x05\x00hello", 9)},
        {"distance before the start", farBack.out},
        {"oversubscribed code lengths", oversubscribed.out},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(signatures::checkDeflate(c.data, c.data.size()).valid) << c.what;
}

namespace {

// A compiled magic file as update-mime-database writes it.
std::string magicLine(const std::string& indent, unsigned offset, const std::string& value,
                      const std::string& rest = "")
{
    // The indent is the nesting level: empty for a top-level match, "1" for a child of the
    // top-level line before it.
    std::string line = indent + ">" + std::to_string(offset) + "=";
    // The length is two bytes, high byte first ("TEST" gives 00 04). It lets a value hold NUL or
    // line feed bytes without ending the line.
    line += static_cast<char>(value.size() >> 8);
    line += static_cast<char>(value.size() & 0xFF);
    return line + value + rest + "\n";
}

std::string sampleMagic()
{
    // The explicit 12 keeps the NUL inside the header; without it the string would stop after
    // "MIME-Magic".
    std::string m("MIME-Magic\0\n", 12);
    m += "[60:image/x-test]\n";
    m += magicLine("", 0, "TEST");
    // Two children at the same offset are alternatives: either one completes the parent.
    m += magicLine("1", 8, "DATA");
    m += magicLine("1", 8, "INFO");
    m += "[50:application/x-masked]\n";
    // The mask's last byte 0x0F leaves only the low half of the fourth byte to be compared.
    m += magicLine("", 4, std::string("\x01\x02\x03\x04", 4), "&" + std::string("\xFF\xFF\xFF\x0F", 4));
    m += "[50:application/x-word]\n";
    m += magicLine("", 0, std::string("\x12\x34", 2), "~2");
    m += "[40:text/x-ranged]\n";
    m += magicLine("", 0, "<tag>", "+16");
    m += "[40:application/x-future]\n";
    m += magicLine("", 0, "SKIP", "^unknown");
    m += magicLine("", 0, "KEEP");
    return m;
}

magic::ColumnBits bitsOf(const std::vector<magic::Rule>& rules, const std::string& type, const std::string& head,
                         const std::array<std::uint8_t, 4>& delta = {})
{
    // The first rule of the type is taken. The default delta of zeros matches the head as it
    // stands, since delta is the key to be XORed away.
    for (const magic::Rule& rule : rules)
        if (rule.type == type)
            return magic::matchRule(rule, head, delta);
    ADD_FAILURE() << "no rule for " << type;
    return {};
}

} // namespace

TEST(MagicRules, ReadsNestingMasksWordsRangesAndSkipsWhatItDoesNotKnow)
{
    const std::vector<magic::Rule> rules = magic::parseMagic(sampleMagic());
    // ASSERT rather than EXPECT, because the lines below index into the rules, which are expected
    // in the order of the sections.
    ASSERT_EQ(rules.size(), 5u);
    EXPECT_EQ(rules[0].type, "image/x-test");
    EXPECT_EQ(rules[0].priority, 60);
    ASSERT_EQ(rules[0].matches.size(), 1u);
    EXPECT_EQ(rules[0].matches[0].children.size(), 2u);
    EXPECT_EQ(rules[1].matches[0].mask, std::string("\xFF\xFF\xFF\x0F", 4));
    EXPECT_EQ(rules[2].matches[0].value, std::string("\x34\x12", 2)); // a host-order word, as this machine stores it
    EXPECT_EQ(rules[3].matches[0].range, 16u);
    ASSERT_EQ(rules[4].matches.size(), 1u); // the line with an unknown field is left out, the next one kept
    EXPECT_EQ(rules[4].matches[0].value, "KEEP");

    EXPECT_TRUE(magic::parseMagic("not a magic file").empty());
    EXPECT_TRUE(magic::parseMagic(sampleMagic().substr(0, 40)).size() <= 1); // cut short: no crash, no guess
}

TEST(MagicRules, MatchesGiveEvidencePerKeyColumn)
{
    const std::vector<magic::Rule> rules = magic::parseMagic(sampleMagic());
    // Parent and child match 4 bytes each, 8 × 8 = 64 bits. Offsets 0 to 3 and 8 to 11 each cover
    // the four key columns once, so every column gets 16.
    const magic::ColumnBits both = bitsOf(rules, "image/x-test", "TEST....INFO");
    EXPECT_EQ(magic::total(both), 64);
    EXPECT_EQ(magic::weakest(both), 16);
    EXPECT_EQ(magic::total(bitsOf(rules, "image/x-test", "TEST....NONE")), 0) << "a parent without a child fails";
    EXPECT_EQ(magic::total(bitsOf(rules, "image/x-test", "TEST")), 0) << "a short head has no child";

    // 0xF4 under the mask 0x0F is 4, as the rule wants. Three full bytes and one half give 8 + 8 +
    // 8 + 4 = 28, and offset 7 falls in column 3.
    const magic::ColumnBits masked = bitsOf(rules, "application/x-masked", std::string("....\x01\x02\x03\xF4", 8));
    EXPECT_EQ(magic::total(masked), 28);
    EXPECT_EQ(masked[3], 4);

    // Found among 16 places: the choice costs four bits.
    EXPECT_EQ(magic::total(bitsOf(rules, "text/x-ranged", "   <tag>")), 40 - 4);
    // The tag starts at 20, beyond the 16 starting places from 0 to 15.
    EXPECT_EQ(magic::total(bitsOf(rules, "text/x-ranged", std::string(20, ' ') + "<tag>")), 0);
}

TEST(MagicRules, AnAnchorGivesTheKeyThatMakesTheRuleMatch)
{
    const std::vector<magic::Rule> rules = magic::parseMagic(sampleMagic());
    const std::array<std::uint8_t, 4> key = {0x13, 0x57, 0x9B, 0xDF};
    std::string head = "TEST....DATA";
    // The key repeats every four bytes, so the byte at i belongs to column i % 4: 'T' (0x54)
    // becomes 0x47 under 0x13.
    for (std::size_t i = 0; i < head.size(); ++i)
        head[i] = static_cast<char>(head[i] ^ key[i % 4]);
    const magic::Rule& rule = rules[0];
    EXPECT_EQ(magic::total(magic::matchRule(rule, head)), 0);
    const std::vector<magic::AnchorPoint> anchors = magic::anchorsOf(rule);
    ASSERT_EQ(anchors.size(), 1u);
    // Compares addresses: the anchor points into the rule itself, so the rules must outlive it.
    EXPECT_EQ(anchors[0].match, &rule.matches[0]);
    std::array<std::uint8_t, 4> delta{};
    // TEST at offset 0 spans all four columns, so stored byte XOR expected byte yields the whole
    // key: 0x47 ^ 0x54 = 0x13.
    ASSERT_TRUE(magic::deltaFor(anchors[0], head, delta));
    EXPECT_EQ(delta, key);
    // The child DATA at offset 8 had no part in finding the key, so its 32 bits confirm it.
    EXPECT_EQ(magic::total(magic::matchRule(rule, head, delta)), 64);
    EXPECT_FALSE(magic::deltaFor(anchors[0], head.substr(0, 3), delta)) << "a head too short for the anchor";

    EXPECT_TRUE(magic::anchorsOf(rules[3]).empty()) << "a ranged value fixes no key";
}

TEST(MagicRules, TheSystemDatabaseKnowsCommonTypes)
{
    if (magic::systemRules().empty())
        GTEST_SKIP() << "no shared-mime-info magic file on this machine";
    EXPECT_FALSE(magic::rulesFor("image/jp2").empty());
    EXPECT_FALSE(magic::rulesFor("image/png").empty());
    EXPECT_TRUE(magic::rulesFor("no/such-type").empty());
}

TEST(GlobKey, NamesShareTheirKindsByTheirEndingUnlessTheDatabaseLooksFurther)
{
    const std::string globs2 = "# comment\n"
                               "50:text/plain:*.txt\n"
                               "50:application/pdf:*.pdf\n"
                               "50:text/x-makefile:makefile\n"
                               "50:text/x-makefile:makefile.*\n"
                               "10:text/x-readme:readme*\n"
                               "50:video/x-vdr:[0-9][0-9][0-9].vdr\n"
                               "50:text/x-troff-man:*.[1-9]\n"
                               "50:application/x-trash:*~\n"
                               "50:text/x-cmake:cmakelists.txt\n";
    // The key runs from the first dot to the end, in the name's own case. There is none without a
    // dot or with only a leading one, nor where a pattern looking beyond the ending could apply:
    // readme* catches README.txt in spite of *.txt, and the digits pattern rules out .vdr even for
    // x.vdr.
    const struct {
        const char* name;
        const char* key; // nullptr: looked up by the whole name
    } cases[] = {
        {"raport.txt", ".txt"},      {"Raport.PDF", ".PDF"}, {"a.b.tar.gz", ".b.tar.gz"}, {"a.1", ".1"},
        {"notes.txt~", ".txt~"},     {"Makefile", nullptr},  {"Makefile.am", nullptr},    {"README.txt", nullptr},
        {"CMakeLists.txt", nullptr}, {"001.vdr", nullptr},   {"x.vdr", nullptr},          {".bashrc", nullptr},
        {"bez kropki", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> key = globKey(c.name, globs2);
        if (c.key)
            EXPECT_EQ(key, std::optional<std::string>(c.key)) << c.name;
        else
            EXPECT_FALSE(key) << c.name << " as " << key.value_or("");
    }
    EXPECT_FALSE(globKey("raport.txt", "")) << "without the database's patterns, no shortcut";
}
