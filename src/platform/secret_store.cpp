/*
 * Keeps secrets in the desktop's secret service through libsecret, and in a map in memory when a
 * store fails. Save decides which of the two holds the newest value, Load asks the map first, and
 * Remove clears both.
 */
#include "platform/secret_store.h"

#include <libsecret/secret.h>

#include <map>
#include <mutex>

namespace {

constexpr char kNameAttribute[] = "name";

const SecretSchema* Schema() {
    static const SecretSchema schema = [] {
        SecretSchema result{};
        result.name = "com.norvale.Panelvia";
        result.attributes[0] = {kNameAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return result;
    }();
    return &schema;
}

// Guards the map and is held through the blocking service calls, so a slow one makes the other
// threads wait.
std::mutex gLock;
/// The secrets that the service did not take.
std::map<std::string, std::string> gUnsaved;

}  // namespace

std::optional<std::string> SecretStore::Load(const std::string& name) {
    const std::lock_guard lock(gLock);
    // The map goes first: after a failed Save the service may still hold an older secret under
    // this name.
    if (const auto found = gUnsaved.find(name); found != gUnsaved.end())
        return found->second;

    gchar* stored = secret_password_lookup_sync(Schema(), nullptr, nullptr, kNameAttribute, name.c_str(), nullptr);
    if (!stored)
        return std::nullopt;
    std::string secret = stored;
    secret_password_free(stored);
    return secret;
}

bool SecretStore::Save(const std::string& name, const std::string& secret) {
    const std::lock_guard lock(gLock);
    const bool saved = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, name.c_str(), secret.c_str(),
                                                  nullptr, nullptr, kNameAttribute, name.c_str(), nullptr);
    // An entry left here after a successful store would hide the new secret from Load.
    if (saved)
        gUnsaved.erase(name);
    else
        gUnsaved[name] = secret;
    return saved;
}

void SecretStore::Remove(const std::string& name) {
    const std::lock_guard lock(gLock);
    gUnsaved.erase(name);
    secret_password_clear_sync(Schema(), nullptr, nullptr, kNameAttribute, name.c_str(), nullptr);
}
