#pragma once

class QK_Message;

/// What a copy of the program writes of its settings, where other copies running beside it may have written the same
/// file since this one last read or wrote it: `ours`, but where this copy has left a setting as it was in `base`
/// (what it last read or wrote) and the file, `onDisk`, holds another value, the file's. So a copy does not take back
/// what another wrote, and still writes all it changed itself. A numbered list ("RecentFile1" to "RecentFile10", with
/// the "_sec" keys beside them) counts as one setting, so that two copies' lists are never mixed.
QK_Message MergeSettings(const QK_Message& ours, const QK_Message& base, const QK_Message& onDisk);
