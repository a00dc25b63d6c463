#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/util/qk_error.h"

/// Packs a folder into a new zip archive, replacing any file of that name, with deflate at level 5 and no encryption.
/// Entry names begin with the folder's own name. `cancelled`, asked from this thread and the archive's, stops the work
/// when it returns true, and no archive is left. A file that the packing passed over or found cut short fails it too,
/// naming the files, and leaves no archive. Null on success, else what went wrong.
std::unique_ptr<QK_Error> CreateSubmissionArchive(const std::string& archive, const std::string& folder,
                                                  const std::function<bool()>& cancelled = {});
