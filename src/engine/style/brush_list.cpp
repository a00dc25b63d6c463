#include "engine/style/brush_list.h"

#include <memory>

#include "base/io/qk_dir_lister.h"
#include "engine/style/m_brush.h"
#include "engine/vexo_globals.h"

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
