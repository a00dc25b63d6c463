#pragma once

/// The results of the figure library: 0 for success.
enum ZlkStatus {
    kZlkOk = 0,
    kZlkNoFigureFolder = -1,
    kZlkCannotRead = -2,  ///< Missing, unreadable or too large.
    kZlkDamaged = -3,     ///< Not a figure file, or one with wrong contents; see ZlkScene::LastError.
    kZlkCannotWrite = -4,
    kZlkRefused = -5,  ///< A target that is no figure file, which is never overwritten.
    kZlkBadArgument = -6,
};
