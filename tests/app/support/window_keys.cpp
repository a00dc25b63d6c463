/*
 * Finds, types into and closes windows of another program by talking to the X server directly over
 * XCB. Each public function opens a connection for the length of the call, gives up early if it
 * failed to open, and shares nothing with the next call. Window ids pass between them as text: the
 * tree walk returns decimal ids, which the key and close functions parse back. A chord becomes key
 * codes through the server's current keyboard mapping, then synthetic press and release events.
 * Closing takes another path, a client message to the root window for the window manager.
 */
#include "tests/app/support/window_keys.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

// Only for the names of keys, which need no server.
#include <X11/Xlib.h>

namespace {

// XCB allocates replies and errors with malloc and leaves them to the caller, so the deleter is
// free, not delete. A null reply is fine to own and tests as false.
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
Owned<Reply> Own(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

/// A connection of its own, so that the test program's windows, if it has any, are not disturbed by its requests.
class Connection {
public:
    // xcb_connect returns an object even when it fails, so the destructor disconnects in either
    // case and IsOpen tells the two apart.
    Connection() : fConnection(xcb_connect(nullptr, nullptr)) {}
    ~Connection() { xcb_disconnect(fConnection); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* Get() const { return fConnection; }
    bool IsOpen() const { return xcb_connection_has_error(fConnection) == 0; }
    // Needs an open connection: the setup of a failed one is null. This is the root of the first
    // screen.
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root; }

private:
    xcb_connection_t* fConnection;
};

/// Which keysyms each key code gives, as the server maps them now.
class KeyboardMap {
public:
    // Reads the whole mapping once, in one round trip. If the server gives none, fKeysyms stays
    // empty and fPerCode stays 1, so CodeOf finds nothing and NameOf falls back to numbers.
    explicit KeyboardMap(const Connection& connection) {
        const xcb_setup_t* setup = xcb_get_setup(connection.Get());
        fFirst = setup->min_keycode;
        // Both ends count: codes 8 to 255 make 248.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const auto reply = Own(xcb_get_keyboard_mapping_reply(
            connection.Get(), xcb_get_keyboard_mapping(connection.Get(), fFirst, count), nullptr));
        if (!reply || reply->keysyms_per_keycode == 0)
            return;
        fPerCode = reply->keysyms_per_keycode;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
        fKeysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
    }

    /// 0 when no key gives it.
    xcb_keycode_t CodeOf(xcb_keysym_t keysym) const {
        // The table is flat, fPerCode keysyms for each code in turn. With fFirst 8 and 7 per code,
        // index 15 belongs to code 8 + 15 / 7 = 10. Any column matches, and the lowest code wins.
        // Keysym 0 is skipped because it fills the unused columns.
        for (size_t index = 0; keysym != 0 && index < fKeysyms.size(); ++index) {
            if (fKeysyms[index] == keysym)
                return static_cast<xcb_keycode_t>(fFirst + index / fPerCode);
        }
        return 0;
    }

    std::string NameOf(xcb_keycode_t code) const {
        // Points at the first column of the code, its keysym without modifiers. For a code below
        // fFirst the subtraction wraps to a huge index, which the comparison on the next line
        // keeps from being used.
        const size_t index = static_cast<size_t>(code - fFirst) * fPerCode;
        const char* name = code >= fFirst && index < fKeysyms.size() ? XKeysymToString(fKeysyms[index]) : nullptr;
        return name ? name : "key code " + std::to_string(code);
    }

private:
    xcb_keycode_t fFirst = 0;
    size_t fPerCode = 1;
    std::vector<xcb_keysym_t> fKeysyms;
};

struct Modifier {
    const char* word;
    const char* key;
    uint16_t mask;
};

constexpr Modifier kModifiers[] = {{"ctrl", "Control_L", XCB_MOD_MASK_CONTROL},
                                   {"shift", "Shift_L", XCB_MOD_MASK_SHIFT},
                                   {"alt", "Alt_L", XCB_MOD_MASK_1},
                                   {"super", "Super_L", XCB_MOD_MASK_4}};

/// One key of a chord, with the modifier state that it adds.
struct ChordKey {
    xcb_keycode_t code = 0;
    uint16_t mask = 0;
};

/// The modifiers first, then the key; empty when a part is unknown.
std::vector<ChordKey> KeysOf(const KeyboardMap& keyboard, const std::string& chord) {
    std::vector<ChordKey> keys;
    std::istringstream parts(chord);
    // "ctrl+q" gives Control_L with the control mask, then q with mask 0. The plus sign always
    // separates, so the key itself has to be spelled by its keysym name, "plus".
    for (std::string part; std::getline(parts, part, '+');) {
        ChordKey key;
        for (const Modifier& modifier : kModifiers) {
            if (part == modifier.word) {
                part = modifier.key;
                key.mask = modifier.mask;
            }
        }
        key.code = keyboard.CodeOf(static_cast<xcb_keysym_t>(XStringToKeysym(part.c_str())));
        // One unknown part drops the whole chord, so that nothing is pressed before every key is
        // known.
        if (key.code == 0)
            return {};
        keys.push_back(key);
    }
    return keys;
}

/// The state of an event is the modifiers' before it, as the server reports a key of the keyboard.
bool Send(const Connection& connection, xcb_window_t window, uint8_t type, const ChordKey& key, uint16_t state) {
    // Releases use this struct too, since both events have the same layout; response_type tells
    // them apart.
    xcb_key_press_event_t event = {};
    event.response_type = type;
    event.detail = key.code;
    event.time = XCB_CURRENT_TIME;
    event.root = connection.Root();
    event.event = window;
    event.child = XCB_NONE;
    event.root_x = event.root_y = event.event_x = event.event_y = 1;
    event.state = state;
    event.same_screen = 1;
    const uint32_t mask = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
    // The checked request waits for the server's verdict, so an id that names no window shows up
    // here as an error, and events go out strictly one after another.
    const auto error =
        Own(xcb_request_check(connection.Get(), xcb_send_event_checked(connection.Get(), 1, window, mask,
                                                                       reinterpret_cast<const char*>(&event))));
    return !error;
}

// Asks for the atom without creating it. If no client has made the name yet, the result is
// XCB_ATOM_NONE.
xcb_atom_t AtomNamed(const Connection& connection, std::string_view name) {
    const auto reply = Own(xcb_intern_atom_reply(
        connection.Get(), xcb_intern_atom(connection.Get(), 1, static_cast<uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

/// What one window told of itself; a window that has gone tells nothing, and its requests' errors come back as
/// replies that are missing.
struct WindowFacts {
    // These are cookies for replies still to come, not the answers.
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t pid, wideName, name;
    xcb_query_tree_cookie_t children;
};

std::string PropertyText(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    const auto reply = Own(xcb_get_property_reply(connection, cookie, nullptr));
    // Format 8 means bytes; an absent property has format 0 and gives an empty string. The value
    // has no terminating null, hence the explicit length below.
    if (!reply || reply->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace

std::vector<std::string> ShownWindowsTitled(pid_t pid, const std::string& title) {
    const Connection connection;
    if (!connection.IsOpen())
        return {};
    xcb_connection_t* c = connection.Get();
    const xcb_atom_t pidAtom = AtomNamed(connection, "_NET_WM_PID");
    const xcb_atom_t wideNameAtom = AtomNamed(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = AtomNamed(connection, "UTF8_STRING");
    // That is 16384 bytes; a longer title comes back cut and so cannot match.
    constexpr uint32_t kLongestTitle = 4096;  // in 32-bit units, as the request counts

    std::vector<std::string> found;
    // One level of the tree at a time, with every request of the level sent before the first reply is read.
    std::vector<xcb_window_t> level = {connection.Root()};
    while (!level.empty()) {
        std::vector<WindowFacts> facts;
        for (const xcb_window_t window : level) {
            // The order of the requests must follow the order of the fields in WindowFacts.
            facts.push_back(
                {xcb_get_window_attributes(c, window), xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                 xcb_get_property(c, 0, window, wideNameAtom, utf8, 0, kLongestTitle),
                 xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kLongestTitle),
                 xcb_query_tree(c, window)});
        }
        std::vector<xcb_window_t> next;
        for (size_t index = 0; index < level.size(); ++index) {
            const WindowFacts& window = facts[index];
            const auto attributes = Own(xcb_get_window_attributes_reply(c, window.attributes, nullptr));
            const auto owner = Own(xcb_get_property_reply(c, window.pid, nullptr));
            std::string name = PropertyText(c, window.wideName);
            // Older programs set just WM_NAME, so it stands in when the UTF-8 name is missing or
            // empty.
            if (name.empty())
                name = PropertyText(c, window.name);
            // Viewable means that the window and all its ancestors are mapped. Format and length
            // are checked before the value is read as a 32-bit number.
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && owner && owner->format == 32 &&
                xcb_get_property_value_length(owner.get()) == 4 &&
                *static_cast<const uint32_t*>(xcb_get_property_value(owner.get())) == static_cast<uint32_t>(pid) &&
                name == title)
                found.push_back(std::to_string(level[index]));
            // Children are followed whether or not the parent matched, because window managers
            // often wrap a program's window in a frame of their own.
            if (const auto tree = Own(xcb_query_tree_reply(c, window.children, nullptr))) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
            }
        }
        level = std::move(next);
    }
    return found;
}

bool SendKeyToWindow(const std::string& window, const std::string& chord) {
    const Connection connection;
    if (!connection.IsOpen())
        return false;
    const std::vector<ChordKey> keys = KeysOf(KeyboardMap(connection), chord);
    // Base 0 takes decimal as well as 0x ids. Text without a number gives 0, which is refused
    // below.
    const auto id = static_cast<xcb_window_t>(std::strtoul(window.c_str(), nullptr, 0));
    if (keys.empty() || id == 0)
        return false;
    // For "ctrl+q": Control_L goes down with state 0, q goes down and up with control set, and
    // Control_L goes up with control still set. A key's mask therefore changes the state after its
    // own event, and the releases run backwards.
    uint16_t state = 0;
    for (const ChordKey& key : keys) {
        if (!Send(connection, id, XCB_KEY_PRESS, key, state))
            return false;
        state |= key.mask;
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        if (!Send(connection, id, XCB_KEY_RELEASE, *key, state))
            return false;
        state = static_cast<uint16_t>(state & ~key->mask);
    }
    return true;
}

std::vector<std::string> KeysHeldDown() {
    const Connection connection;
    // Failures return a placeholder entry, so that they cannot pass for an empty list, which means
    // no key is down.
    if (!connection.IsOpen())
        return {"(no display)"};
    const auto reply = Own(xcb_query_keymap_reply(connection.Get(), xcb_query_keymap(connection.Get()), nullptr));
    if (!reply)
        return {"(no answer)"};
    const KeyboardMap keyboard(connection);
    std::vector<std::string> held;
    for (int code = 0; code < 256; ++code) {
        // The reply is a bit for each of 256 codes, lowest bit first: code 37 is bit 5 of byte 4.
        if ((reply->keys[code / 8] >> (code % 8)) & 1)
            held.push_back(keyboard.NameOf(static_cast<xcb_keycode_t>(code)));
    }
    return held;
}

bool CloseWithTheCloseBox(const std::string& window) {
    const Connection connection;
    const auto id = static_cast<xcb_window_t>(std::strtoul(window.c_str(), nullptr, 0));
    if (!connection.IsOpen() || id == 0)
        return false;
    // Unlike AtomNamed, this creates the atom if need be. The size leaves out the terminating
    // null.
    const char kName[] = "_NET_CLOSE_WINDOW";
    const auto atom = Own(xcb_intern_atom_reply(
        connection.Get(), xcb_intern_atom(connection.Get(), 0, sizeof kName - 1, kName), nullptr));
    if (!atom)
        return false;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = atom->atom;
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2;  // From a pager or a tool, as the close box's own request is.
    // The event goes to the root with the substructure masks, where a window manager listens;
    // event.window names the target. Success means that the server took the message, not that the
    // window has closed.
    const auto error =
        Own(xcb_request_check(connection.Get(), xcb_send_event_checked(connection.Get(), 0, connection.Root(),
                                                                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                                                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                                                       reinterpret_cast<const char*>(&event))));
    return !error;
}
