#pragma once

class QK_MediaBaseIO;

/// Whether the plug-ins can be asked to read a path. When not, `io` gets the reason.
bool CheckPluginSource(const char* path, QK_MediaBaseIO* io);
