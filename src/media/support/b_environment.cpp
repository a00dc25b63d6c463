#include "media/support/b_environment.h"

void CocoaCopyToClipboard(const char* text) {
    if (BaseEnvironment::copyToClipboard && text)
        BaseEnvironment::copyToClipboard(text);
}
