#pragma once

class QK_Error;

/// Which back ends a movie reader or writer may use.
enum class MovieBackEnds { PluginsThenQuickTime = 0, PluginsOnly = 1, QuickTimeOnly = 2 };

/// What movie readers and writers share: the choices that are made before `Open`.
class QK_MovieIO {
public:
    QK_MovieIO() = default;
    QK_MovieIO(const QK_MovieIO&) = delete;
    QK_MovieIO& operator=(const QK_MovieIO&) = delete;
    virtual ~QK_MovieIO() = default;

    /// The back end's last error, which it keeps; null without an error or a back end.
    virtual QK_Error* GetError() const = 0;

    MovieBackEnds fMode = MovieBackEnds::PluginsThenQuickTime;
    /// Passed on to the media plug-ins.
    bool fHardwareAcceleration = true;

protected:
    bool MayUsePlugins() const { return fMode != MovieBackEnds::QuickTimeOnly; }
    bool MayUseQuickTime() const { return fMode != MovieBackEnds::PluginsOnly; }
};
