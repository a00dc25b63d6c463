#pragma once

#include <initializer_list>
#include <string>
#include <vector>

/// Shared libraries that are opened when a job first needs them rather than when the program starts, so that a job
/// that never needs them loads none of them, and the functions taken from them.
///
/// A user lists its functions once, as `X(name) X(name) ...`, keeps them in a table of
/// `PANELVIA_LIBRARY_FUNCTION(name)` members, and fills it with `PANELVIA_FIND_LIBRARY_FUNCTION`.
class OpenedLibraries {
public:
    /// Opens the libraries, named as their packages install them (with the major version), in turn; stops at the
    /// first that cannot be opened.
    explicit OpenedLibraries(std::initializer_list<const char*> names);

    /// Points `function` at the symbol of that name in the first library that has it; false when none has it.
    template <typename Function>
    bool Find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(Symbol(name));
        return function != nullptr;
    }

    /// Why a library could not be opened or a function found; empty while nothing failed.
    const std::string& Error() const { return fError; }

private:
    void* Symbol(const char* name);

    std::vector<void*> fLibraries;  ///< Never closed: the functions taken from them live as long as the program.
    std::string fFirstName;
    std::string fError;
};

/// A member of a table of functions, of the type that the library's header declares.
#define PANELVIA_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
/// Fills the member `name` of `table` from `libraries`; with `found`, a bool that stays true while all are found.
#define PANELVIA_FIND_LIBRARY_FUNCTION(name) found = libraries.Find(table.name, #name) && found;
