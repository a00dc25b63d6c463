#pragma once

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

/// Shared libraries that are opened when a job first needs them rather than when the program starts, so that a job
/// that never needs them loads none of them, and the functions taken from them.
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

/// Whether the libraries of a `LibraryTable` were loaded, and why not.
class LibraryLoading {
public:
    /// False when a library or a function is missing, which is said on the standard error the first time.
    bool Load() const;

protected:
    explicit LibraryLoading(const char* what) : fWhat(what) {}
    /// Stops the program, having said why.
    [[noreturn]] void Stop() const;

    const char* fWhat;
    std::string fError;

private:
    mutable std::once_flag fSaid;
};

/// A table of the functions that a program calls in libraries it opens on first use. A user lists its functions once,
/// as `X(name) X(name) ...`, declares the table's members with `PANELVIA_LIBRARY_FUNCTION`, fills them in a function
/// of `PANELVIA_FIND_LIBRARY_FUNCTION` lines, and keeps the table where it is made on first use.
template <typename Functions>
class LibraryTable : public LibraryLoading {
public:
    using Fill = void (*)(OpenedLibraries& libraries, Functions& table, bool& found);

    /// Opens the libraries and finds the functions; `what` names them where they cannot be loaded.
    LibraryTable(std::initializer_list<const char*> names, Fill fill, const char* what) : LibraryLoading(what) {
        OpenedLibraries libraries(names);
        bool found = libraries.Error().empty();
        if (found)
            fill(libraries, fFunctions, found);
        if (!found)
            fError = libraries.Error();
    }

    /// The functions, for code that has been told that they are loaded; stops the program when they are not.
    const Functions& Get() const {
        if (!Load())
            Stop();
        return fFunctions;
    }

private:
    Functions fFunctions;
};

/// A member of a table of functions, of the type that the library's header declares.
#define PANELVIA_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
/// Finds the member `name` of `table` in `libraries`; `found` stays true while all are found.
#define PANELVIA_FIND_LIBRARY_FUNCTION(name) found = libraries.Find(table.name, #name) && found;

/// Defines `accessor`, which gives the `LibraryTable` of `Functions`, made on first use: the libraries named after
/// `what` opened in turn, and in them the functions that `LIST` names (as `LIST(X)` gives `X(name) X(name) ...`).
#define PANELVIA_LIBRARY_TABLE(accessor, Functions, LIST, what, ...)                                                \
    static const LibraryTable<Functions>& accessor() {                                                              \
        static const LibraryTable<Functions> library(                                                               \
            {__VA_ARGS__},                                                                                          \
            [](OpenedLibraries& libraries, Functions& table, bool& found) { LIST(PANELVIA_FIND_LIBRARY_FUNCTION) }, \
            what);                                                                                                  \
        return library;                                                                                             \
    }

/// Declares, in a library's header, `Functions`, the table of the functions that `LIST` names, and the two ways to it:
/// `load`, which opens the libraries unless they are open and, when they cannot be, says why on the standard error,
/// once, and is false; and `get`, the functions, which must have been loaded.
#define PANELVIA_LIBRARY_FUNCTIONS(Functions, LIST, load, get) \
    struct Functions {                                         \
        LIST(PANELVIA_LIBRARY_FUNCTION)                        \
    };                                                         \
    bool load();                                               \
    const Functions& get();

/// Defines, in one source file, what `PANELVIA_LIBRARY_FUNCTIONS` declared, from the libraries named after `what`.
#define PANELVIA_LIBRARY_LOADER(Functions, LIST, load, get, what, ...)           \
    PANELVIA_LIBRARY_TABLE(Functions##Table, Functions, LIST, what, __VA_ARGS__) \
    bool load() {                                                                \
        return Functions##Table().Load();                                        \
    }                                                                            \
    const Functions& get() {                                                     \
        return Functions##Table().Get();                                         \
    }
