#include "base/io/kept_aside.h"

#include <cerrno>

std::string KeepAside(const std::string& file, const std::function<int(const std::string& aside)>& place) {
    constexpr int kMostCopies = 1000;
    for (int number = 1; number <= kMostCopies; ++number) {
        std::string aside = file + ".unreadable" + (number == 1 ? "" : "." + std::to_string(number));
        const int error = place(aside);
        if (error == 0)
            return aside;
        if (error != EEXIST)
            return {};
    }
    return {};
}
