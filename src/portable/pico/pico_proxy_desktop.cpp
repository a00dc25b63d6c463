#include <gio/gio.h>

#include <memory>
#include <string>
#include <string_view>

#include "portable/pico/pico_proxy_settings.h"

// The desktop's proxy settings, where the desktop keeps them in GSettings under "org.gnome.system.proxy": a mode
// ("none", "manual" or "auto"), a host and port for each protocol, a user and password for the http proxy, the hosts
// that go direct, and the address of an automatic-configuration script. SOCKS and FTP proxies are read by nothing here,
// as no transfer of ours uses them.

namespace {

constexpr const char* kSchema = "org.gnome.system.proxy";

struct SettingsUnref {
    void operator()(GSettings* settings) const { g_object_unref(settings); }
};
using Settings = std::unique_ptr<GSettings, SettingsUnref>;

// Null where the schema is not installed: g_settings_new would abort.
Settings Open() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
    if (!schema)
        return nullptr;
    g_settings_schema_unref(schema);
    return Settings(g_settings_new(kSchema));
}

std::string String(GSettings* settings, const char* key) {
    gchar* value = g_settings_get_string(settings, key);
    std::string text = value ? value : "";
    g_free(value);
    return text;
}

std::vector<std::string> Strings(GSettings* settings, const char* key) {
    std::vector<std::string> list;
    gchar** values = g_settings_get_strv(settings, key);
    for (gchar** value = values; value && *value; ++value)
        if (**value)
            list.emplace_back(*value);
    g_strfreev(values);
    return list;
}

// Percent escapes for every character that an address's user information cannot hold as it is.
std::string Escaped(const std::string& text) {
    gchar* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    std::string result = escaped ? escaped : "";
    g_free(escaped);
    return result;
}

// The manual proxy for the scheme's protocol; nothing when its host is empty or its port out of range.
void AddManual(GSettings* settings, std::string_view scheme, pico_proxy_settings* found) {
    const bool secure = scheme == "https";
    const Settings protocol(g_settings_get_child(settings, secure ? "https" : "http"));
    const std::string host = String(protocol.get(), "host");
    const gint port = g_settings_get_int(protocol.get(), "port");
    if (host.empty() || port <= 0 || port > 65535)
        return;
    found->proxies.push_back({secure ? pico_proxy_type::https : pico_proxy_type::http, host, std::uint16_t(port), {}});
    // The desktop keeps a user and password for its http proxy only, as its own programs use them.
    if (!secure && g_settings_get_boolean(protocol.get(), "use-authentication"))
        found->proxies.back().credentials = Escaped(String(protocol.get(), "authentication-user")) + ':' +
                                            Escaped(String(protocol.get(), "authentication-password"));
}

}  // namespace

bool pico_proxy_desktop_settings(std::string_view scheme, pico_proxy_settings* found) {
    const Settings settings = Open();
    if (!settings)
        return false;
    *found = {};
    const std::string mode = String(settings.get(), "mode");
    if (mode == "manual") {
        if (scheme == "http" || scheme == "https")
            AddManual(settings.get(), scheme, found);
    } else if (mode == "auto") {
        // An empty address would mean discovering a script by guessed names on the local network, which we do not do.
        const std::string script = String(settings.get(), "autoconfig-url");
        if (!script.empty())
            found->proxies.push_back({pico_proxy_type::autoconfig, {}, 0, script});
    } else {
        return true;
    }
    found->exceptions = Strings(settings.get(), "ignore-hosts");
    return true;
}
