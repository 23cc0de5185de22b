// The documentation of morvel-zak against its --help, the one list of its options and exit codes:
// both man pages, the manual and the bash completion must name every one of them.
#include "cli/CliFixture.h"

#include <regex>
#include <set>
#include <sstream>

using namespace morvel;
using namespace morvel::test;

namespace {

const std::string kSource = MORVEL_SOURCE_DIR;

struct HelpLists {
    std::set<std::string> options; // "-r", "--recursive", ...
    std::set<std::string> exitCodes;
};

// The options are the lines that begin with one (two spaces in); the exit codes the numbers that
// begin the lines after "Exit codes:".
HelpLists readHelp(const std::string& help)
{
    HelpLists lists;
    const std::regex optionLine(R"(^  (-[A-Za-z0-9])?(?:, )?(--[a-z][a-z0-9-]*)?)");
    const std::regex codeLine(R"(^  ([0-9]+) )");
    std::istringstream in(help);
    std::string line;
    bool codes = false;
    while (std::getline(in, line)) {
        codes = codes || line == "Exit codes:";
        std::smatch m;
        if (codes && std::regex_search(line, m, codeLine))
            lists.exitCodes.insert(m[1]);
        else if (!codes && std::regex_search(line, m, optionLine)) {
            for (int k : {1, 2}) {
                if (m[k].matched)
                    lists.options.insert(m[k]);
            }
        }
    }
    return lists;
}

// roff writes a hyphen as "\-".
std::string plainRoff(std::string text)
{
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
        text.erase(at, 1);
    return text;
}

// `word` stands alone in `text`: not part of a longer option or word ("-r" is not "-rv" or "--recursive").
bool namesWord(const std::string& text, const std::string& word)
{
    const auto partOfWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at > 0 && partOfWord(text[at - 1]);
        const bool after = at + word.size() < text.size() && partOfWord(text[at + word.size()]);
        if (!before && !after)
            return true;
    }
    return false;
}

// The text of a man page's section `heading` (".SH heading" up to the next ".SH").
std::string section(const std::string& page, const std::string& heading)
{
    const std::size_t start = page.find(".SH " + heading + "\n");
    if (start == std::string::npos)
        return {};
    return page.substr(start, page.find("\n.SH ", start + 1) - start);
}

class CliDocs : public CliTest {};

TEST_F(CliDocs, EveryOptionAndExitCodeOfHelpIsInTheManPagesTheManualAndTheCompletion)
{
    const Outcome o = zak({"--help"}, {}, {"LANG=C.UTF-8"});
    ASSERT_EQ(o.code, 0) << o.err;
    const HelpLists help = readHelp(o.out);
    // The lists were read at all: a few that must be among them.
    for (const char* option : {"-r", "--recursive", "--files-from", "-0", "--null", "-v", "--password-fd", "-V"})
        EXPECT_EQ(help.options.count(option), 1u) << option;
    for (const char* code : {"0", "4", "6", "130", "141", "143"})
        EXPECT_EQ(help.exitCodes.count(code), 1u) << code;

    struct Page {
        std::string path;
        std::string exitSection;
    };
    for (const Page& page :
         {Page{"docs/man/morvel-zak.1", "EXIT STATUS"}, Page{"docs/man/pl/morvel-zak.1", "KOD WYJŚCIA"}}) {
        const std::string text = plainRoff(readFile(kSource + "/" + page.path));
        for (const std::string& option : help.options)
            EXPECT_TRUE(namesWord(text, option)) << page.path << " lacks " << option;
        const std::string codes = section(text, page.exitSection);
        ASSERT_FALSE(codes.empty()) << page.path;
        for (const std::string& code : help.exitCodes)
            EXPECT_TRUE(codes.find("\n.B " + code + "\n") != std::string::npos)
                << page.path << " lacks exit code " << code;
    }

    const std::string manual = readFile(kSource + "/docs/podrecznik.md");
    const std::string zakPart = manual.substr(manual.find("## morvel-zak"));
    for (const std::string& option : help.options)
        EXPECT_TRUE(namesWord(zakPart, option)) << "the manual lacks " << option;
    for (const std::string& code : help.exitCodes)
        EXPECT_TRUE(zakPart.find("\n| " + code + " |") != std::string::npos) << "the manual lacks exit code " << code;

    const std::string completion = readFile(kSource + "/res/completion/morvel-zak");
    for (const std::string& option : help.options)
        EXPECT_TRUE(namesWord(completion, option)) << "the completion lacks " << option;
}

// The Polish --help lists the same options and exit codes as the English one: a translation that
// dropped a line would leave it out of what Polish users read.
TEST_F(CliDocs, ThePolishHelpListsWhatTheEnglishOneLists)
{
    const Outcome english = zak({"--help"}, {}, {"LANG=C.UTF-8"});
    const Outcome polish = zak({"--help"}, {}, {"LANG=pl_PL.UTF-8"});
    ASSERT_EQ(polish.code, 0) << polish.err;
    const HelpLists en = readHelp(english.out);
    std::string plText = polish.out;
    const std::size_t codes = plText.find("Kody wyjścia:");
    ASSERT_NE(codes, std::string::npos);
    plText.replace(codes, std::string("Kody wyjścia:").size(), "Exit codes:");
    const HelpLists pl = readHelp(plText);
    EXPECT_EQ(pl.options, en.options);
    EXPECT_EQ(pl.exitCodes, en.exitCodes);
}

} // namespace
