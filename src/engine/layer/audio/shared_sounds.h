#pragma once

#include <memory>

#include "base/io/qk_path.h"

class QK_AudioExtractor;

/// The sound of a file, decoded once for all the layers that hold it at a time, so that copies of a document are cheap.
/// A file that has changed is decoded again, and with `fresh` any is. Null when it holds no sound. For any thread.
std::shared_ptr<const QK_AudioExtractor> SharedSound(const QK_Path& path, bool reverse, bool fresh);
