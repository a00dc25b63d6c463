#pragma once

#include <cstdint>
#include <memory>

class AnimChannel;
class QK_IoStream;
class RecordIo;
class VexoDocReader;
class VexoDocWriter;

/// How a channel moves from a key to the next. Files and scripts use these numbers; any other acts as linear.
enum InterpMode : int {
    INTERP_LINEAR = 0,
    INTERP_SMOOTH = 1,  ///< A cubic through the neighbouring keys that never overshoots.
    INTERP_EASE = 2,
    INTERP_STEP = 3,
    INTERP_NOISY = 4,  ///< val1: amplitude; val2: frequency.
    INTERP_CYCLE = 5,  ///< Repeats from frame val2 or, when that is negative, from val1 frames back.
    INTERP_POSE = 6,   ///< Plays the channel's action number val1.
    INTERP_EASE_IN = 7,
    INTERP_EASE_OUT = 8,
    INTERP_BEZIER = 9,
    INTERP_BOUNCE = 10,   ///< val1: number of bounces; val2: height of each over the one before.
    INTERP_ELASTIC = 11,  ///< val1: number of swings (plus 10000 to swing before the move); val2: damping.
};

/// The bit of InterpSetting::flags that marks a key selected in the timeline.
inline constexpr std::uint8_t KEY_SELECTED = 1;

/// What a key says about the segment that starts at it. A plain value.
struct InterpSetting {
    static constexpr int kMaxDimensions = 3;
    static constexpr int kAllDimensions = -1;
    static constexpr float kDefaultVal1 = 0.1f;
    static constexpr float kDefaultVal2 = 0.5f;
    static constexpr float kDefaultPercentage = 0.25f;

    InterpSetting();
    void Reset() { *this = InterpSetting(); }
    /// The record of a new key, whose mode is the one the user prefers.
    static InterpSetting ForNewKey();
    /// What ForNewKey follows: while these stay the same, so does the record it gives.
    struct NewKeyPreferences {
        int fMode;
        int fInterval;
        bool operator==(const NewKeyPreferences&) const = default;
    };
    static NewKeyPreferences CurrentNewKeyPreferences() { return {*kPreferredMode, *kPreferredInterval}; }
    /// The preferences themselves, which the program's settings hold.
    static const int* const kPreferredMode;
    static const int* const kPreferredInterval;

    void SetMode(int mode, float newVal1, float newVal2);
    /// The mode and parameters of a new key; the other fields stay.
    void SetDefaultMode();
    bool IsSelected() const { return (flags & KEY_SELECTED) != 0; }
    void SetSelected(bool selected);
    /// The action that an INTERP_POSE key names.
    int PoseIndex() const;

    // Outside INTERP_BEZIER mode, and for a dimension that does not exist, the getters give the defaults and the
    // setters do nothing. The setters also take kAllDimensions.
    float BezierOutAngle(int dimension) const;
    float BezierInAngle(int dimension) const;
    float BezierOutPercentage(int dimension) const;
    float BezierInPercentage(int dimension) const;
    void SetBezierOutAngle(int dimension, float angle);
    void SetBezierInAngle(int dimension, float angle);
    void SetBezierOutPercentage(int dimension, float percentage);
    void SetBezierInPercentage(int dimension, float percentage);

    bool Load(QK_IoStream* stream, int dimensions);
    /// Where a channel's block begins with one key at frame 0 that holds the usual record ("[ keys 1 0" and the
    /// record), passes over all of it and gives the record that Load would have read there, one of two that live as
    /// long as the program; otherwise moves nothing and gives null.
    static const InterpSetting* SkipUsualKeyHead(QK_IoStream* stream);
    /// Files leave empty actions out. So `onDisk`, a key of `channel` (may be null) is written with the index its
    /// action will have in the file, and a key that names an empty action is written as a smooth one. The key itself
    /// stays as it is: the user may give the action keys again.
    void Save(QK_IoStream* stream, int dimensions, const AnimChannel* channel, bool onDisk);
    int Load(VexoDocReader&, int /*dimensions*/) { return 0; }
    void Save(VexoDocWriter& writer, int dimensions, const AnimChannel* channel, bool onDisk) const;

    bool operator==(const InterpSetting&) const = default;

private:
    void TransferTail(RecordIo& io, int dimensions);
    /// Load, value by value.
    bool LoadValues(QK_IoStream* stream, int dimensions);
    /// What reading the usual record value by value gave once.
    static const InterpSetting& Usual();
    /// Sets the numbers that a record of the present format holds, and the flags where `withFlags`.
    void TakeNumbers(const InterpSetting& record, bool withFlags);

    // The handle that leaves this key and the one that arrives at the next, for each dimension of the value. Angles
    // are radians from the time axis; lengths are fractions of the segment's length in frames.
    struct BezierHandles {
        float outAngle[kMaxDimensions] = {};
        float inAngle[kMaxDimensions] = {};
        float outPercentage[kMaxDimensions] = {kDefaultPercentage, kDefaultPercentage, kDefaultPercentage};
        float inPercentage[kMaxDimensions] = {kDefaultPercentage, kDefaultPercentage, kDefaultPercentage};

        bool operator==(const BezierHandles&) const = default;
    };

    /// Few keys are Bezier keys, and every channel holds a record inline, so the handles live apart from it and only
    /// once one is set. Null stands for the default handles. Copies are deep.
    class HandleStore {
    public:
        HandleStore() = default;
        HandleStore(const HandleStore& other)
            : fHandles(other.fHandles ? std::make_unique<BezierHandles>(*other.fHandles) : nullptr) {}
        HandleStore(HandleStore&&) noexcept = default;
        HandleStore& operator=(const HandleStore& other) { return *this = HandleStore(other); }
        HandleStore& operator=(HandleStore&&) noexcept = default;

        const BezierHandles& Get() const;
        BezierHandles& Edit();
        bool operator==(const HandleStore& other) const {
            return (!fHandles && !other.fHandles) || Get() == other.Get();
        }

    private:
        std::unique_ptr<BezierHandles> fHandles;
    };

    // First, so that the room the numbers leave at the end can hold a key's frame.
    HandleStore fBezier;

public:
    int interpMode = INTERP_SMOOTH;
    float val1 = kDefaultVal1;
    float val2 = kDefaultVal2;
    int interval;          ///< Time advances in steps of this many frames.
    int hold = 0;          ///< Frames for which the key's value stays before the segment starts.
    int tags = 0;          ///< Free for tools and scripts.
    bool stagger = false;  ///< Time steps alternate forward and backward.
    std::uint8_t flags = 0;
};
