#pragma once

#include <cstdint>

// Permission sets, applied to files and folders.

struct pico_security;

enum pico_security_principal : int {
    pico_security_everyone = 0,
    pico_security_user = 1,
    pico_security_local_accounts = 2,  // owner and group, the group "localaccounts" or "staff"
    pico_security_admin = 3,           // the group only, "admin" or group 0
};

pico_security* pico_security_create();
/// Empties it again.
void pico_security_close(pico_security* s);
void pico_security_destroy(pico_security* s);
/// Adds the bits of an access level, 1 to 7, for the principal.
void pico_security_set(pico_security* s, int principal, int access);
std::uint16_t pico_security_get(pico_security* s);
int pico_security_error(pico_security* s);
bool pico_security_file_get(pico_security* s, const char* path);
bool pico_security_file_set(pico_security* s, const char* path);
/// -1 when there is no such group.
int pico_security_unix_get_group_id(const char* name);
