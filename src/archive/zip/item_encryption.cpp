#include "archive/zip/item_encryption.h"

#include "archive/basic/exception.h"

// The ciphers themselves come with the codecs; until then an encrypted item is refused.
namespace zip {

struct encryption_stage::stages {};
struct decryption_stage::stages {};

encryption_stage::encryption_stage() = default;
encryption_stage::~encryption_stage() = default;

nio::output& encryption_stage::begin(nio::output&, item_header&, const std::string&, bool, salt_maker) {
    throw basic::format_exception("unsupported zip encryption method");
}

void encryption_stage::end(nio::output&, item_header&) {}

decryption_stage::decryption_stage() = default;
decryption_stage::~decryption_stage() = default;

void decryption_stage::read_header(nio::input&, const item_header&, const std::string&) {
    throw basic::format_exception("unsupported zip encryption method");
}

nio::input& decryption_stage::attach(nio::input& source) {
    return source;
}

void decryption_stage::end(nio::input&) {}

}  // namespace zip
