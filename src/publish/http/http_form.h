#pragma once

#include <string>
#include <vector>

/// The fields of a multipart form, in order. File fields are read from disk while the form is sent, never held in
/// memory whole.
class QK_HTTPForm {
public:
    struct Field {
        std::string name;
        std::string value;  ///< The text, or the path of a file field.
        bool isFile = false;
    };

    /// False for a null name or value; the field is then not in the form. The value comes first.
    bool addParameter(const char* value, const char* name);
    bool addFileParameter(const char* path, const char* name);

    const std::vector<Field>& Fields() const { return fFields; }

private:
    std::vector<Field> fFields;
};
