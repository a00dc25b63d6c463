#pragma once

#include <string>
#include <string_view>

#include "portable/pico/pico_helper_io.h"

// The helper program that runs a configuration script (pico_helper.h), and what it speaks with the parent over its
// socket.
//
// The parent sends the request fields: the script, the URL and the host. From then on both speak lines:
// each begins with one of the characters below and ends with a line feed. The parent replies to a question with one
// line, empty for "none".

constexpr char pico_pac_answer = '=';        ///< the script's answer follows
constexpr char pico_pac_failure = '!';       ///< the reason it failed follows
constexpr char pico_pac_resolve_name = 'R';  ///< the name to resolve follows; the reply is its IPv4 address
constexpr char pico_pac_own_address = 'M';   ///< the reply is this machine's IPv4 address

constexpr int pico_pac_runner_socket = pico_helper_socket;

/// The runner's file name; it is built beside the program.
constexpr const char* pico_pac_runner_name = "panelvia-proxy-script";

/// The runner beside the running executable, else in the folder above it, else where the build put it; empty when
/// there is none.
std::string pico_pac_runner();

/// Sends the text and a line feed whole, without a signal when the other end has gone. False when a send fails or the
/// other end has not taken it by the deadline.
bool pico_pac_send_line(int socket, std::string_view text, pico_deadline deadline = pico_no_deadline);

/// Runs in the runner, with the socket to the parent and the request it sent, and ends the process.
[[noreturn]] void pico_pac_child(int socket, const std::string& script, const std::string& url,
                                 const std::string& host);
