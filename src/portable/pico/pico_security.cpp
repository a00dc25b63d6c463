/*
 * Builds a permission set in memory and applies it to a path. pico_security_set gathers mode bits
 * and may pick a group; pico_security_file_set then writes the mode with chmod and the ids with
 * chown. pico_security_file_get replaces the gathered mode with a path's own. A failed file call
 * leaves its errno in the record, and a later success does not clear it.
 */
#include "portable/pico/pico_security.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_handle.h"

struct pico_security {
    std::uint32_t _version;
    std::uint16_t _mode;
    std::int32_t _user;
    std::int32_t _group;
    int _error;
};

namespace {

using pico_detail::Live;

// Read, write and execute bits of the access levels 1 to 7.
constexpr std::uint16_t kAccessBits[] = {0, 4, 2, 6, 5, 7, 4, 7};

}  // namespace

pico_security* pico_security_create() {
    auto* s = static_cast<pico_security*>(pico_memory_alloc(sizeof(pico_security)));
    if (s)
        *s = {pico_version, 0, -1, -1, 0};
    return s;
}

void pico_security_close(pico_security* s) {
    *Live(s) = {pico_version, 0, -1, -1, 0};
}

void pico_security_destroy(pico_security* s) {
    if (!s)
        return;
    Live(s)->_version = 0;
    pico_memory_free(s);
}

void pico_security_set(pico_security* s, int principal, int access) {
    Live(s);
    // An access outside 1 to 7 adds no bits, though the two group principals still set the group.
    const std::uint16_t bits = access >= 1 && access <= 7 ? kAccessBits[access] : 0;
    switch (principal) {
        case pico_security_everyone:
        // Multiplying by 64 and 8 moves the bits to the owner and group places: access 3 gives 6,
        // so this adds 384 + 48 + 6, octal 0666.
        case pico_security_user: s->_mode |= std::uint16_t(bits * 64 + bits * 8 + bits); break;
        case pico_security_local_accounts: {
            s->_mode |= std::uint16_t(bits * 64 + bits * 8);
            const int group = pico_security_unix_get_group_id("localaccounts");
            s->_group = group != -1 ? group : pico_security_unix_get_group_id("staff");
            break;
        }
        case pico_security_admin: {
            s->_mode |= std::uint16_t(bits * 8);
            const int group = pico_security_unix_get_group_id("admin");
            s->_group = group != -1 ? group : 0;
            break;
        }
        default: PICO_ASSERT(!"principal 0 to 3");
    }
}

std::uint16_t pico_security_get(pico_security* s) {
    return Live(s)->_mode;
}

int pico_security_error(pico_security* s) {
    return Live(s)->_error;
}

bool pico_security_file_get(pico_security* s, const char* path) {
    Live(s);
    struct stat status;
    if (stat(path, &status) != 0) {
        s->_error = errno;
        return false;
    }
    s->_mode = std::uint16_t(status.st_mode);
    return true;
}

bool pico_security_file_set(pico_security* s, const char* path) {
    Live(s);
    // The mask drops the file-type bits that st_mode brings in. An id of -1 tells chown to leave
    // that id unchanged.
    if (chmod(path, s->_mode & 07777) != 0 ||
        ((s->_user != -1 || s->_group != -1) && chown(path, uid_t(s->_user), gid_t(s->_group)) != 0)) {
        s->_error = errno;
        return false;
    }
    return true;
}

int pico_security_unix_get_group_id(const char* name) {
    group entry, *found = nullptr;
    char buffer[4096];
    // An unknown name also returns 0, but with a null result, so both are checked.
    return getgrnam_r(name, &entry, buffer, sizeof buffer, &found) == 0 && found ? int(found->gr_gid) : -1;
}
