#pragma once

#include "base/io/qk_path.h"

/// A picture's path, taken apart: "cast.psd*3*" is layer 3 of "cast.psd".
struct PsdReference {
    explicit PsdReference(const QK_Path& source) : fFile(source) {
        const int mark = source.Find('*');
        if (mark >= 0 && source.EndsWith("*")) {
            fFile = source.Std().substr(0, mark).c_str();
            fSuffix = source.Std().substr(mark);
        }
    }

    /// The same layer of another file.
    QK_Path In(const QK_Path& file) const { return QK_Path((file.Std() + fSuffix).c_str()); }

    QK_Path fFile;
    std::string fSuffix;  ///< With both marks; empty for a whole file.
};
