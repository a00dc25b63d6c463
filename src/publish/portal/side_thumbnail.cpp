/*
 * Has a second thread read a copy of the story at once and then wait for the path and frame to
 * draw. These arrive through a promise that is fulfilled once, either by `Draw` or, with an empty
 * order, by the destructor. `Wait` joins the thread and tells whether the drawing was done.
 */
#include "publish/portal/side_thumbnail.h"

#include <memory>
#include <utility>

#include "base/io/file_replacement.h"
#include "base/io/qk_mem_stream.h"
#include "base/result_codes.h"
#include "base/thread/caught_failure.h"
#include "engine/document/vexo_doc.h"
#include "publish/portal/publishing_portal.h"

namespace {

std::unique_ptr<VexoDoc> ReadCopy(const std::string& savedText, const std::string& name) {
    QK_MemStream stream;
    if (stream.OpenRead(savedText) != kResultOk)
        return nullptr;
    auto copy = std::make_unique<VexoDoc>();
    copy->SetName(name.c_str());
    copy->Load(&stream);
    return copy->IsCorrupt() ? nullptr : std::move(copy);
}

}  // namespace

// The thread is the last member, so the promise and flags it uses exist before it starts and
// outlast its join. The delegate is held by reference and must outlive the thread.
SideThumbnail::SideThumbnail(PublishingPortalDelegate& delegate, std::string savedText, std::string name)
    : fThread([this, &delegate, text = std::move(savedText), name = std::move(name),
               ordered = fOrder.get_future()]() mutable {
          // A failure on the way, as when memory runs out, leaves the thumbnail to the job, where it would have ended
          // the program.
          (void)CaughtFailure([&] {
              std::unique_ptr<VexoDoc> copy = ReadCopy(text, name);
              const std::optional<Order> order = ordered.get();
              if (!copy || !order)
                  return;
              copy->SetCurFrame(order->frame, false);
              const ScopedUnflushedWrites temporary;  // as the job's other files
              delegate.thumbnail(copy.get(), order->path.c_str(), order->frame);
              fDrawn = true;
          });
      }) {}

SideThumbnail::~SideThumbnail() {
    // Without an empty order the thread would stay blocked in `get`, and the join that follows
    // would never return.
    if (!fOrdered)
        fOrder.set_value(std::nullopt);
}

void SideThumbnail::Draw(std::string path, int frame) {
    // Fulfilling a promise twice throws, so a second call is ignored.
    if (std::exchange(fOrdered, true))
        return;
    fOrder.set_value(Order{std::move(path), frame});
}

bool SideThumbnail::Wait() {
    // Joining before an order is given would block for ever.
    if (!fOrdered)
        return false;
    if (fThread.joinable())
        fThread.join();
    return fDrawn;
}
