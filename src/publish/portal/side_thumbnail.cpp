#include "publish/portal/side_thumbnail.h"

#include <memory>

#include "base/io/file_replacement.h"
#include "base/io/qk_mem_stream.h"
#include "base/result_codes.h"
#include "engine/document/vexo_doc.h"
#include "publish/portal/publishing_portal.h"

namespace {

bool DrawCopy(PublishingPortalDelegate& delegate, const std::string& savedText, const std::string& name,
              const std::string& path, int frame) {
    QK_MemStream stream;
    if (stream.OpenRead(savedText) != kResultOk)
        return false;
    auto copy = std::make_unique<VexoDoc>();
    copy->SetName(name.c_str());
    copy->Load(&stream);
    if (copy->IsCorrupt())
        return false;
    copy->SetCurFrame(frame, false);
    const ScopedUnflushedWrites temporary;  // as the job's other files
    delegate.thumbnail(copy.get(), path.c_str(), frame);
    return true;
}

}  // namespace

SideThumbnail::SideThumbnail(PublishingPortalDelegate& delegate, std::string savedText, std::string name,
                             std::string path, int frame)
    : fThread([this, &delegate, text = std::move(savedText), name = std::move(name), path = std::move(path), frame] {
          fDrawn = DrawCopy(delegate, text, name, path, frame);
      }) {}

bool SideThumbnail::Wait() {
    if (fThread.joinable())
        fThread.join();
    return fDrawn;
}
