// The password check's evaluation: over a corpus of real files of many kinds, for each file a
// random password and decryption attempts with (a) one of the first four characters changed,
// (b) Caps Lock (case swapped), (c) "uzo", (d) a wholly different password and (e) the right one.
// It reports, per kind (extension) and overall, the share of (a)-(d) the check calls wrong (on the
// files it judges and on all), its false alarms on (e), the share of files it judges, and what
// recovery from the encrypted file alone gives: the key as sure, candidates only, or a wrong key
// as sure. Not a test: it prints a table.
//
// The corpus: the files under --roots (by default files installed on this machine under
// /usr/share, /usr/include, /usr/lib, /usr/local, /etc and /var/cache/apt/archives), at most --cap
// per kind, drawn at random, plus the files bench/password_corpus.py generates. The real corpus
// of other projects' test documents comes from bench/password_real_corpus.py, the hard cases
// from bench/password_hard_cases.py (see bench/README.md).
#include "core/check/PasswordCheck.h"
#include "core/cipher/Key.h"
#include "core/text/Windows1250.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifndef MORVEL_SOURCE_DIR
#define MORVEL_SOURCE_DIR "."
#endif

using namespace morvel;
namespace fs = std::filesystem;

namespace {

struct Settings {
    std::vector<std::string> roots = {"/usr/share", "/usr/include", "/usr/lib",
                                      "/usr/local", "/etc",         "/var/cache/apt/archives"};
    std::string corpus = "/tmp/morvel-password-corpus";
    bool generate = true;
    // An upper limit for each kind: a kind with fewer files is used whole. Without it the
    // commonest extensions would dominate the ALL row, which is summed file by file.
    std::size_t cap = 300;
    unsigned seed = 24;
    bool verbose = false;
    bool byContent = false; // judge every file as a stream: by its content alone
    bool perKind = true;
    // The default of 1 leaves out empty files, which have no bytes to judge.
    std::size_t minSize = 1;
    // Compared as is with what extensionOf returns, so it is written in small letters and without
    // the dot: "txt", "tar.gz" or "(none)". Empty means all kinds.
    std::string only; // one kind (extension)
};

// The order is shared: the same index selects the name here, the attempt in main's wrong[] and the
// slots of Tally's arrays. A new class of wrong password has to be added in all of them, and in
// the table's header.
constexpr const char* kClassNames[4] = {"(a) one of 4 changed", "(b) case swapped", "(c) \"uzo\"",
                                        "(d) other password"};

// The counts for one extension, or for the whole run once add has summed them. Plain counts are
// kept rather than shares, so that sums stay exact and printRow can choose the divisor.
struct Tally {
    std::string kind;
    std::size_t files = 0;
    // An attempt whose key equals the right one is not counted here, so tried can be lower than
    // files and differ between the classes.
    std::size_t tried[4] = {}, caught[4] = {};
    std::size_t judgedTried[4] = {}, judgedCaught[4] = {}; // on files the right key is judged to fit
    // A file whose right key can't be judged is in neither falseAlarms nor fits. Likewise a
    // recovery without candidates is in none of sure, unsure and wrong, so these need not add up
    // to files.
    std::size_t falseAlarms = 0, fits = 0, sure = 0, unsure = 0, wrong = 0;

    void add(const Tally& o)
    {
        files += o.files;
        for (int i = 0; i < 4; ++i) {
            tried[i] += o.tried[i], caught[i] += o.caught[i];
            judgedTried[i] += o.judgedTried[i], judgedCaught[i] += o.judgedCaught[i];
        }
        falseAlarms += o.falseAlarms, fits += o.fits, sure += o.sure, unsure += o.unsure, wrong += o.wrong;
    }
};

// A password as people choose them: mostly small letters and digits, sometimes capitals, Polish
// letters or punctuation; 3 to 12 characters.
QString randomPassword(std::mt19937& rng)
{
    static const QString lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    static const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString digits = QStringLiteral("0123456789");
    static const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString punctuation = QStringLiteral("!@#$%&*-_.?");
    // Both bounds are included. The lower bound also matters to oneChanged, which needs at least
    // one character to change.
    const int length = std::uniform_int_distribution<int>(3, 12)(rng);
    QString password;
    for (int i = 0; i < length; ++i) {
        // One draw from 0 to 99 gives the shares 55 % small letters, 15 % capitals, 18 % digits, 7
        // % Polish letters and 5 % punctuation. A pick of 72, for example, is past 70 and below
        // 88, so a digit.
        const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
        const QString& set = pick < 55   ? lower
                             : pick < 70 ? upper
                             : pick < 88 ? digits
                             : pick < 95 ? polish
                                         : punctuation;
        password += set[std::uniform_int_distribution<int>(0, static_cast<int>(set.size()) - 1)(rng)];
    }
    return password;
}

QString oneChanged(const QString& password, std::mt19937& rng)
{
    QString changed = password;
    // The position is limited by the length too: a password of 3 characters gives 0 to 2, one of 4
    // or more gives 0 to 3.
    const int at =
        std::uniform_int_distribution<int>(0, static_cast<int>(std::min<qsizetype>(4, password.size())) - 1)(rng);
    // The copy starts out equal, so at least one character is drawn, and drawing goes on until it
    // differs. Taking the first character of a fresh password keeps the same mix of letters,
    // digits and signs.
    while (changed[at] == password[at])
        changed[at] = randomPassword(rng)[0];
    return changed;
}

// Digits and punctuation have no case and stay as they are, so "1234" comes back unchanged. main
// then finds equal key patterns and leaves the attempt out.
QString caseSwapped(const QString& password)
{
    QString swapped;
    for (QChar c : password)
        swapped += c.isUpper() ? c.toLower() : c.toUpper();
    return swapped;
}

// The pattern as text and in hexadecimal, for the list of problems.
// The kind as the table shows it.
std::string kindName(const ContentKind& kind)
{
    switch (kind.word) {
    case KindWord::Text:
        return "text";
    case KindWord::Certificate:
        return "certificate";
    case KindWord::Format:
        return kind.format;
    }
    return kind.format;
}

std::string describe(const KeyPattern& p)
{
    char bytes[16];
    // Four bytes of two digits with three spaces take 11 characters and the terminator, which fits
    // in 16.
    std::snprintf(bytes, sizeof bytes, "%02X %02X %02X %02X", p[0], p[1], p[2], p[3]);
    const KeyPatternText text = formatKeyPattern(p);
    return text.hex ? std::string(bytes) : "\"" + text.text + "\" (" + bytes + ")";
}

Settings parse(int argc, char** argv)
{
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop's own step then
        // goes past it. If the option is the last argument, the program ends with status 2.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--roots") {
            // The list replaces the default folders instead of adding to them.
            s.roots.clear();
            std::string list = value();
            // For "/a,,/b" the starts are 0, 3 and 4: "/a" is taken, the empty piece skipped, then
            // "/b" taken up to the end, and start becomes 7, past the size of 6. Limiting the
            // comma's position to the size matters: npos + 1 would wrap to 0 and the loop would
            // start again.
            for (std::size_t start = 0; start <= list.size();) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                if (comma > start)
                    s.roots.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (a == "--corpus") {
            s.corpus = value();
        } else if (a == "--no-generate") {
            s.generate = false;
        } else if (a == "--cap") {
            s.cap = std::stoul(value());
        } else if (a == "--seed") {
            s.seed = static_cast<unsigned>(std::stoul(value()));
        } else if (a == "--only") {
            s.only = value();
        } else if (a == "--min-size") {
            s.minSize = std::stoul(value());
        } else if (a == "--totals") {
            s.perKind = false;
        } else if (a == "--verbose") {
            s.verbose = true;
        } else if (a == "--by-content") {
            s.byContent = true;
        } else {
            std::fprintf(stderr,
                         "usage: morvel_password_eval [--roots DIR,DIR...] [--corpus DIR] [--no-generate] [--cap N]\n"
                         "                            [--seed N] [--only EXT] [--min-size N] [--totals] [--verbose] [--by-content]\n");
            // --help has no branch of its own; it prints the same usage as an unknown option but
            // ends with status 0.
            std::exit(a == "--help" ? 0 : 2);
        }
    }
    return s;
}

void generateCorpus(const Settings& s)
{
    // The marker is written only after the generator has returned 0, so a stopped or failed run is
    // repeated next time. To have a finished corpus made again, for instance after changing the
    // generator, remove the marker.
    if (fs::exists(fs::path(s.corpus) / ".complete"))
        return;
    const std::string command = "python3 -W ignore '" MORVEL_SOURCE_DIR "/bench/password_corpus.py' '" + s.corpus + "'";
    std::printf("Generating the corpus's own files: %s\n", command.c_str());
    // The generator is a separate process writing to the same output; without the flush its lines
    // could appear before this one.
    std::fflush(stdout);
    if (std::system(command.c_str()) == 0)
        std::fclose(std::fopen((fs::path(s.corpus) / ".complete").c_str(), "w"));
    else
        std::printf("  (failed: the evaluation goes on with the installed files only)\n");
}

std::string percent(std::size_t part, std::size_t whole)
{
    // The dash tells "nothing was tried" from a true 0.0, and avoids dividing by zero.
    if (whole == 0)
        return "-";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return buffer;
}

// main passes the extension in mime and the kind's name in kind. The column widths have to agree
// with the header that main prints.
void printRow(const std::string& kind, const std::string& mime, const Tally& t)
{
    std::printf("| %-10s | %-44s | %5zu |", kind.c_str(), mime.c_str(), t.files);
    for (int c = 0; c < 4; ++c)
        std::printf(" %5s %5s |", percent(t.judgedCaught[c], t.judgedTried[c]).c_str(),
                    percent(t.caught[c], t.tried[c]).c_str());
    std::printf(" %5zu | %6s | %5s %5s %5zu |\n", t.falseAlarms, percent(t.fits, t.files).c_str(),
                percent(t.sure, t.files).c_str(), percent(t.unsure, t.files).c_str(), t.wrong);
}

// The kind a file is counted under: its extension, in small letters ("tar.gz" whole), or "(none)".
std::string extensionOf(const fs::path& path)
{
    std::string name = path.filename().string();
    // Going through unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes of UTF-8 names can be where char is signed.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* two : {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst"})
        if (name.size() > std::strlen(two) && name.ends_with(two))
            return two + 1;
    // Names such as ".bashrc" and "name." count as having no extension, and so do endings of more
    // than 8 characters, since the 9 includes the dot. This keeps long accidental endings from
    // each becoming a kind.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size() || name.size() - dot > 9)
        return "(none)";
    return name.substr(dot + 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Handled before parse, which doesn't know this option: given without a file name, it ends
    // there with the usage text.
    if (argc >= 3 && std::string(argv[1]) == "--explain") {
        // How the check judges files as they are (the right key) and with one key byte changed.
        for (int i = 2; i < argc; ++i) {
            const std::string head = readHead(argv[i]);
            std::string changed = head;
            // Every fourth byte, from offset 2, is changed by the same XOR, as a key wrong in one
            // of its four bytes would do. An "a" (0x61) there becomes a space (0x20).
            for (std::size_t k = 2; k < changed.size(); k += 4)
                changed[k] = static_cast<char>(changed[k] ^ 0x41);
            const PasswordJudgement right = judgeDecryptedHead(argv[i], head);
            const PasswordJudgement wrong = judgeDecryptedHead(argv[i], changed);
            // Indexed by the numeric value of PasswordFit, so the order of these texts must follow
            // that of the enumeration.
            const char* fits[] = {"fits", "does not fit", "cannot judge"};
            std::printf("%s: right %s (%s), one byte changed %s (%s)\n", argv[i], fits[static_cast<int>(right.fit)],
                        kindName(right.kind).c_str(), fits[static_cast<int>(wrong.fit)], kindName(wrong.kind).c_str());
        }
        return 0;
    }
    const Settings settings = parse(argc, argv);
    if (settings.generate)
        generateCorpus(settings);

    // The corpus: every regular file, counted under its extension (the kind its name gives).
    std::map<std::string, std::vector<std::string>> byKind;
    std::size_t scanned = 0;
    // The generated files join the roots only while generating is on, so --no-generate also leaves
    // out a corpus made earlier.
    std::vector<std::string> roots = settings.roots;
    if (settings.generate && fs::exists(settings.corpus))
        roots.push_back(settings.corpus);
    for (const std::string& root : roots) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
             it != end; it.increment(ec)) {
            if (ec)
                break;
            const fs::directory_entry& entry = *it;
            // is_regular_file follows links, so links are excluded separately, lest a file be
            // counted twice. The last test of ec is needed because a failed file_size returns the
            // largest value, which passes the size test.
            if (!entry.is_regular_file(ec) || entry.is_symlink(ec) || entry.file_size(ec) < settings.minSize || ec)
                continue;
            ++scanned;
            byKind[extensionOf(entry.path())].push_back(entry.path().string());
        }
    }

    // This one generator serves both the draw of files and the passwords, so a change in the order
    // or number of draws changes all that follows. With --only the skipped kinds draw nothing, so
    // a kind gets other files and passwords than in a full run.
    std::mt19937 rng(settings.seed);
    std::map<std::string, Tally> tallies;
    std::vector<std::string> problems;
    double rightSeconds = 0, wrongSeconds = 0, recoverSeconds = 0;
    std::size_t rightChecks = 0, wrongChecks = 0, sampled = 0;
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };
    for (auto& [kind, files] : byKind) {
        if (!settings.only.empty() && kind != settings.only)
            continue;
        // Folders are listed in no fixed order; sorting first makes the shuffle depend on the seed
        // and the set of files alone.
        std::sort(files.begin(), files.end());
        std::shuffle(files.begin(), files.end(), rng);
        if (files.size() > settings.cap)
            files.resize(settings.cap);
        Tally& tally = tallies[kind];
        for (const std::string& path : files) {
            std::string head;
            try {
                head = readHead(path);
            } catch (const std::exception&) {
                continue;
            }
            if (head.empty())
                continue;
            // Counted after the head has been read and found not empty, so unreadable files are in
            // scanned but in no share.
            ++sampled;
            ++tally.files;
            tally.kind = kindName(promisedKind(path));
            const QString password = randomPassword(rng);
            const Key right(passwordBytes(password));
            // Encryption happens on a copy in memory; the corpus file is only read.
            std::string encrypted = head;
            right.apply(reinterpret_cast<std::uint8_t*>(encrypted.data()), encrypted.size(), 0);

            const auto start = Clock::now();
            // With --by-content the check gets an empty name, and recovery below just ".zak", so
            // the extension can't help either of them.
            const std::string judgedAs = settings.byContent ? std::string() : path;
            const PasswordJudgement j = checkPassword(judgedAs, encrypted, right);
            rightSeconds += seconds(start), ++rightChecks;
            if (j.fit == PasswordFit::DoesNotFit) {
                ++tally.falseAlarms;
                problems.push_back("FALSE ALARM: " + path + ": does not look like " + kindName(j.kind));
            }
            const bool judged = j.fit == PasswordFit::Fits;
            if (judged)
                ++tally.fits;
            else if (settings.verbose)
                problems.push_back("not judged: " + path);

            // A braced list is evaluated from left to right, so the random draws come in a fixed
            // order and a seed gives the same attempts again.
            const QString wrong[4] = {oneChanged(password, rng), caseSwapped(password), QStringLiteral("uzo"),
                                      randomPassword(rng)};
            for (int c = 0; c < 4; ++c) {
                const Key key(passwordBytes(wrong[c]));
                if (key.pattern() == right.pattern())
                    continue; // not wrong at all: the same four effective bytes
                // Started after the key has been built and compared, so that only the check itself
                // is timed.
                const auto wrongStart = Clock::now();
                const PasswordJudgement w = checkPassword(judgedAs, encrypted, key);
                wrongSeconds += seconds(wrongStart), ++wrongChecks;
                const bool caught = w.fit == PasswordFit::DoesNotFit;
                ++tally.tried[c];
                tally.caught[c] += caught;
                // Misses on files where even the right key can't be judged say little about the
                // check, so the judged columns leave them out.
                if (judged) {
                    ++tally.judgedTried[c];
                    tally.judgedCaught[c] += caught;
                    if (!caught && settings.verbose)
                        problems.push_back("miss " + std::string(kClassNames[c]) + ": " + path + "  right " +
                                           describe(right.pattern()) + ", tried " + describe(key.pattern()));
                }
            }

            const auto recoverStart = Clock::now();
            const KeyRecovery found = recoverKey(judgedAs + ".zak", encrypted);
            recoverSeconds += seconds(recoverStart);
            // Reading front() relies on sure implying at least one candidate. The pattern is
            // compared, not the password, since different passwords can give the same four
            // effective bytes.
            if (found.sure && found.candidates.front().pattern == right.pattern()) {
                ++tally.sure;
            } else if (found.sure) {
                ++tally.wrong;
                problems.push_back("WRONG RECOVERY: " + path + "  right " + describe(right.pattern()) + ", found " +
                                   describe(found.candidates.front().pattern) + " as " +
                                   kindName(found.candidates.front().kind));
            } else if (!found.candidates.empty()) {
                ++tally.unsure;
            }
        }
    }

    std::printf("\nCorpus: %zu regular files of at least %zu bytes under", scanned, settings.minSize);
    for (const std::string& root : roots)
        std::printf(" %s", root.c_str());
    std::printf(";\n%zu kinds (extensions); at most %zu files per kind drawn at random (seed %u): %zu files.\n\n",
                byKind.size(), settings.cap, settings.seed, sampled);

    std::printf("| kind       | extension                                    | files |");
    for (const char* name : {"(a) judged all", "(b) judged all", "(c) judged all", "(d) judged all"})
        std::printf(" %s |", name);
    std::printf(" false | judged | sure  unsure wrong |\n");
    std::printf("|------------|----------------------------------------------|------:|---------------:|"
                "---------------:|---------------:|---------------:|------:|-------:|------------------:|\n");
    // Pointers into tallies are enough, as the map no longer changes. Kinds with no readable file
    // are dropped here.
    std::vector<std::pair<std::string, const Tally*>> rows;
    for (const auto& [kind, tally] : tallies)
        if (tally.files)
            rows.emplace_back(kind, &tally);
    // Files weigh equally, not kinds: 270 caught of 300 in one kind and 0 of 10 in another give
    // 87.1 %, not 45 %. The sum is made even when --totals hides the rows.
    Tally total;
    for (const auto& [kind, tally] : rows) {
        if (settings.perKind)
            printRow(tally->kind, kind, *tally);
        total.add(*tally);
    }
    printRow("", "ALL", total);
    std::printf("\n(a)-(d): share of wrong passwords called wrong, in %%, first on the files whose right password is "
                "judged to fit, then on all files;\nattempts whose four effective bytes equal the right ones are left "
                "out (tried: (a) %zu, (b) %zu, (c) %zu, (d) %zu).\nfalse: right passwords called wrong (count). "
                "judged: right password judged \"fits\" (the rest: cannot judge), %%.\nsure: the key recovered from "
                "the encrypted head alone and printed as sure, %%; unsure: candidates only, %%; wrong: a wrong key "
                "printed as sure (count).\n",
                total.tried[0], total.tried[1], total.tried[2], total.tried[3]);
    // Recovery runs once per sampled file, hence its divisor. The lower limit of 1 gives 0.0 when
    // nothing was measured.
    std::printf("\nTime per check: right password %.1f us, wrong %.1f us; per recovery %.1f us.\n",
                1e6 * rightSeconds / std::max<std::size_t>(rightChecks, 1),
                1e6 * wrongSeconds / std::max<std::size_t>(wrongChecks, 1),
                1e6 * recoverSeconds / std::max<std::size_t>(sampled, 1));
    for (const std::string& p : problems)
        std::printf("%s\n", p.c_str());
    // The status is 0 whatever the figures are; false alarms and wrong recoveries show only in the
    // table and the list above.
    return 0;
}
