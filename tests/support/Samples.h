// Sample contents shared by the tests of the core, the window and morvel-zak.
#pragma once

#include <string>

namespace morvel::test {

// A short Polish business letter in UTF-8: plain text as users write it, the kind the password check
// must recognise after a right decryption and miss after a wrong one.
inline const std::string kLetter = "Szanowni Państwo,\nw załączeniu przesyłam sprawozdanie za trzeci kwartał. "
                                   "Proszę o uwagi do piątku, a w razie pytań o telefon.\nZ wyrazami szacunku\n"
                                   "Anna Kowalska\n";

} // namespace morvel::test
