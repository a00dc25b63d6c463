#include "engine/style/brush_list.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "base/io/qk_dir_lister.h"
#include "engine/style/m_brush.h"
#include "engine/vexo_globals.h"

namespace {

/// Guards the folders still to be listed, and the list while they are added to it.
std::mutex gAskedLock;
std::vector<QK_Path> gAskedFolders;
/// Whether gAskedFolders holds any, so that a look-up after they are listed takes no lock.
std::atomic<bool> gFoldersAsked{false};

}  // namespace

void AddBrushesFrom(const std::vector<QK_Path>& folders) {
    QK_DirLister lister;
    for (const QK_Path& folder : folders)
        lister.Add(folder);
    while (const QK_Path* path = lister.GetNextFilePath()) {
        auto brush = std::make_unique<M_Brush>();
        if (path->Supertype() == "image" && brush->Load(*path))
            VexoGlobals::BrushList.push_back(std::move(brush));
    }
}

void AddBrushesFromWhenAsked(const std::vector<QK_Path>& folders) {
    const std::scoped_lock guard(gAskedLock);
    gAskedFolders.insert(gAskedFolders.end(), folders.begin(), folders.end());
    gFoldersAsked.store(!gAskedFolders.empty(), std::memory_order_release);
}

void AddAskedBrushes() {
    if (!gFoldersAsked.load(std::memory_order_acquire))
        return;
    const std::scoped_lock guard(gAskedLock);
    if (gAskedFolders.empty())
        return;  // listed by the caller that held the lock before
    AddBrushesFrom(std::exchange(gAskedFolders, {}));
    gFoldersAsked.store(false, std::memory_order_release);
}
