// Before a decryption run changes anything: does the run's password fit each planned file, and is
// each file an encrypted one at all. The window and morvel-zak ask the same questions here.
#pragma once

#include "core/cipher/Key.h"
#include "core/run/RunPlan.h"
#include "core/text/Message.h"

#include <cstddef>
#include <string>
#include <vector>

namespace morvel {

// A planned decryption whose decrypted beginning does not look like what its destination's name
// promises: the password is very likely wrong for it.
struct PasswordMisfit {
    std::size_t index = 0; // the item's position in the run
    std::string source;    // the encrypted file
    std::string dest;      // the name it would get
    ContentKind kind;      // what the name promises, which its decrypted beginning does not look like
};

// Reads the first block of every item's source and judges it against the item's destination with
// `key`. Items that carry a refusal, and files that cannot be read, are passed over: the run's plan
// reports them. Changes nothing.
std::vector<PasswordMisfit> screenPasswords(const RunList& items, const Key& key);

// The positions of the items whose source's name does not end in ".zak" (in any case): a
// decryption of such a file would only scramble it.
std::vector<std::size_t> notEncrypted(const RunList& items);

} // namespace morvel
