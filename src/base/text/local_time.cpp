/*
 * Formats the clock's local time through a stream held to the classic locale; localtime_r fills
 * the caller's own struct.
 */
#include "base/text/local_time.h"

#include <ctime>
#include <iomanip>
#include <sstream>

QK_String LocalTimeText(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&local, format);
    return text.str();
}
