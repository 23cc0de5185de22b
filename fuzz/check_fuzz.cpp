// libFuzzer target for the password check: any bytes, under a name of any kind, are judged and their key
// recovered; the check must neither crash nor hang, and a key the recovery is sure of must make the head
// pass the check.
#include "core/check/PasswordCheck.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Names that promise the kinds with the most rules, text, a type known only by its magic, and nothing.
constexpr std::string_view kNames[] = {
    "a.pdf", "a.png", "a.jpg", "a.zip", "a.docx",  "a.gz",  "a.tar", "a.mp3", "a.mp4", "a.ogg",     "a.flac",
    "a.wav", "a.tif", "a.txt", "a.csv", "a.jp2",   "a.ico", "a.wmf", "a.db",  "a.dat", "a.bin",     "noname",
    "a.xyz", "a.ps",  "a.doc", "a.xls", "a.class", "a.der", "a.mov", "a.m4a", "a.7z",  "a.sqlite3",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // The MIME database needs an application object. Never destroyed.
    static int argc = 1;
    static char name[] = "check_fuzz";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view name = kNames[data[0] % std::size(kNames)];
    const std::string_view head(reinterpret_cast<const char*>(data + 1), size - 1);

    (void)morvel::judgeDecryptedHead(name, head);
    const morvel::KeyRecovery recovery = morvel::recoverKey(std::string(name) + ".zak", head);
    if (recovery.sure && recovery.candidates.size() != 1)
        __builtin_trap();
    if (recovery.sure) {
        const auto& pattern = recovery.candidates.front().pattern;
        std::string plain(head);
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<char>(plain[i] ^ pattern[i % 4]);
        if (morvel::judgeDecryptedHead(name, plain).fit == morvel::PasswordFit::DoesNotFit)
            __builtin_trap(); // a key recovery is sure of must pass the check it is decrypted under
    }
    (void)morvel::formatKeyPattern(recovery.candidates.empty() ? morvel::KeyPattern{}
                                                               : recovery.candidates.front().pattern);
    return 0;
}
