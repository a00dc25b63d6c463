#pragma once

#include <string>
#include <string_view>

// The child process that runs a configuration script, and the lines it speaks to its parent: each begins with one of
// these characters and ends with a line feed. The parent replies to a question with one line, empty for "none".

constexpr char pico_pac_answer = '=';        ///< the script's answer follows
constexpr char pico_pac_failure = '!';       ///< the reason it failed follows
constexpr char pico_pac_resolve_name = 'R';  ///< the name to resolve follows; the reply is its IPv4 address
constexpr char pico_pac_own_address = 'M';   ///< the reply is this machine's IPv4 address

/// Sends the text and a line feed whole, without a signal when the other end has gone. False when a send fails.
bool pico_pac_send_line(int socket, std::string_view text);

/// Runs in the child made for one script, with the socket to the parent, and ends the child.
[[noreturn]] void pico_pac_child(int socket, const std::string& script, const std::string& url,
                                 const std::string& host);
