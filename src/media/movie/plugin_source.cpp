/*
 * Checks that the plug-ins are available, that a path is given and that a file exists there, in
 * that order; the first failure becomes the error of `io`.
 */
#include "media/movie/plugin_source.h"

#include "base/io/qk_path.h"
#include "media/movie/movie_errors.h"
#include "media/movie/movie_formats.h"

bool CheckPluginSource(const char* path, QK_MediaBaseIO* io) {
    if (!QK_IsMediaPluginsAvailable())
        return kErrorNoPlugins.RaiseOn(io);
    if (!path || !*path)
        return kErrorNoSourcePath.RaiseOn(io);
    return QK_Path(path).FileExists() || kErrorSourceMissing.RaiseOn(io);
}
