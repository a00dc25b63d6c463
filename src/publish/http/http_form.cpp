/*
 * Copies names and values into one list in call order; a file's path is only stored, not opened,
 * here.
 */
#include "publish/http/http_form.h"

bool QK_HTTPForm::addParameter(const char* value, const char* name) {
    if (!value || !name)
        return false;
    fFields.push_back({name, value, false});
    return true;
}

bool QK_HTTPForm::addFileParameter(const char* path, const char* name) {
    if (!path || !name)
        return false;
    fFields.push_back({name, path, true});
    return true;
}
