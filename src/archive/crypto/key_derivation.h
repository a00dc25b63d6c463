#pragma once

#include <string>
#include <vector>

namespace pk {

// The zip AES keys: PBKDF2 with HMAC-SHA1 and 1000 iterations over the passphrase and salt, split in order into
// the three buffers, whose sizes the caller sets (for zip AES: key length, key length, 2).
void make_keys(std::string const& passphrase, std::vector<char> const& salt, std::vector<char>& key1,
               std::vector<char>& key2, std::vector<char>& verifier);

}  // namespace pk
