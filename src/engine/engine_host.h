#pragma once

#include <memory>

#include "base/math/qk_point.h"
#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"

class M_ShapeStyle;
class QK_BaseImage;
class VexoLayer;
class QK_Cursor;
class QK_Font;
class QK_Wnd;
class VexoDoc;

/// A message or a question for the user. Texts that are null are left out.
struct EngineAlert {
    enum class Kind { Information, Warning, Question };
    static constexpr int kMaxLines = 3;
    static constexpr int kMaxButtons = 3;

    Kind fKind = Kind::Warning;
    const char* fLines[kMaxLines] = {};
    const char* fButtons[kMaxButtons] = {};
    const char* fCheckBox = nullptr;
    bool fChecked = false;  ///< The state of the check box, before and after.
    /// Escape presses the last of two or three buttons. A question whose last answer gives up work turns that off, so
    /// that only a click or the button's letter gives that answer.
    bool fEscapeAnswers = true;
};

/// What the engine needs of the program around it. This class is itself the host of a program with no user
/// interface: it shows nothing, finds nothing and keeps nothing.
class EngineHost {
public:
    virtual ~EngineHost() = default;

    static EngineHost& Current();
    /// Makes `host` current (null: the default host) and returns the one it replaces. The host is not owned.
    static EngineHost* Install(EngineHost* host);

    /// Shows the alert and returns the index of the button pressed. By default the last one, which declines.
    virtual int Alert(EngineAlert& alert);

    /// Lets the user pick an existing file that matches `filter` ("*.png"), starting in `startFolder` when it names
    /// one. Empty when none was picked.
    virtual QK_String ChooseFile(const char* title, const char* description, const char* filter,
                                 const char* startFolder);

    /// A folder among the support files that come with the program; empty when there are none.
    virtual QK_String SupportFolder(const char* subfolder);

    /// A picture among the program's resources, owned by the host; null when there are none.
    virtual QK_BaseImage* ResourceImage(const char* name);

    /// The interface's fonts, for notes and the labels of bones. The host owns them; null draws no text.
    virtual QK_Font* BoldLargeFont();
    virtual QK_Font* RegularSmallFont();

    /// A cursor made from a picture among the resources; null when there are none.
    virtual std::shared_ptr<QK_Cursor> MakeCursor(const char* imageName, QK_Point hotSpot);
    /// The program's switch for its custom cursors, which is stored with the engine's settings.
    virtual bool CursorsDisabled();
    virtual void SetCursorsDisabled(bool disabled);

    /// Runs the editor for this kind of effect, if there is one: see M_ShapeStyle::Edit.
    virtual void EditShapeStyle(M_ShapeStyle& effect, rgb_color color, rgb_color backColor, float lineWidth,
                                QK_Wnd* owner, VexoDoc* doc);

    /// Loads the layer's script on first use, and calls it; on any thread. False when no script function ran.
    virtual bool RunLayerScript(VexoLayer& /*layer*/) { return false; }

    /// Tells the user why the layer cannot be changed; see layer_lock.h.
    virtual void ReportLockedLayer(VexoLayer& /*layer*/) {}

    /// The present date and time, written out in the user's style.
    virtual QK_String LongDateTime();

    /// The secure store of passwords and tokens. Both return false when the store cannot do it.
    virtual bool ReadCredential(const char* name, QK_String& secret);
    virtual bool WriteCredential(const char* name, const char* secret);
};

/// Installs a host for the length of a scope.
class ScopedEngineHost {
public:
    explicit ScopedEngineHost(EngineHost& host) : fPrevious(EngineHost::Install(&host)) {}
    ~ScopedEngineHost() { EngineHost::Install(fPrevious); }
    ScopedEngineHost(const ScopedEngineHost&) = delete;
    ScopedEngineHost& operator=(const ScopedEngineHost&) = delete;

private:
    EngineHost* fPrevious;
};
