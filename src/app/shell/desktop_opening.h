#pragma once

class QK_Path;

/// Opens a file, such as a movie just made, with the program that the desktop has for its kind, and warns, naming the
/// file, where the desktop opens none.
void OpenOnTheDesktop(const QK_Path& file);
