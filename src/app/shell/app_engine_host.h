#pragma once

#include <map>
#include <mutex>

#include "engine/engine_host.h"
#include "gfx/image/qk_base_image.h"

/// Gives the engine the application's alerts, resources, secrets and scripts. It is the current host while it lives.
class AppEngineHost : public EngineHost {
public:
    int Alert(EngineAlert& alert) override;
    QK_String ChooseFile(const char* title, const char* description, const char* filter,
                         const char* startFolder) override;
    QK_String SupportFolder(const char* subfolder) override;
    QK_BaseImage* ResourceImage(const char* name) override;
    QK_Font* BoldLargeFont() override;
    QK_Font* RegularSmallFont() override;
    std::shared_ptr<QK_Cursor> MakeCursor(const char* imageName, QK_Point hotSpot) override;
    bool CursorsDisabled() override;
    void SetCursorsDisabled(bool disabled) override;
    bool RunLayerScript(VexoLayer& layer) override;
    void EditShapeStyle(M_ShapeStyle& effect, rgb_color color, rgb_color backColor, float lineWidth, QK_Wnd* owner,
                        VexoDoc* doc) override;
    void ReportLockedLayer(VexoLayer& layer) override;
    QK_String LongDateTime() override;
    bool ReadCredential(const char* name, QK_String& secret) override;
    bool WriteCredential(const char* name, const char* secret) override;

private:
    /// The application's own cache of images belongs to the main thread.
    std::map<QK_String, QK_BaseImage> fWorkerImages;
    std::mutex fWorkerImagesMutex;
    ScopedEngineHost fInstalled{*this};
};
