#include "media/support/b_error.h"

#include <utility>

#include "media/support/b_text.h"

BAlert* BError::SetAlertObject(BAlert* alert) {
    return alert ? std::exchange(msAlert, alert) : msAlert;
}

long BError::Show(TYPE type, long number, const char* text) {
    return msAlert ? msAlert->Show(type, number, text) : 0;
}

long BError::Show(TYPE type, long first, long second, long third) {
    return msAlert ? msAlert->Show(type, first, second, third) : 0;
}

long BError::SimpleYesNo(long first, long second) {
    return msAlert ? msAlert->SimpleYesNo(first, second) : 0;
}

long BError::SimpleOkCancel(long first, long second) {
    return msAlert ? msAlert->SimpleOkCancel(first, second) : 0;
}

long BError::SimpleOk(long first, long second) {
    return msAlert ? msAlert->SimpleOk(first, second) : 0;
}

void berrorPutWarning(const char* text) {
    BError::Show(BError::kWarning, 0, text);
}

void bWarning(const char* text) {
    if (text)
        berrorPutWarning(text);
}

void PutWarning(const unsigned char* pascalText) {
    berrorPutWarning(FromPascalText(pascalText).c_str());
}
