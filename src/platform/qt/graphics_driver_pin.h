#pragma once

/// In a build with the leak checker, keeps the OpenGL driver that the X connection loaded in memory after the
/// connection ends, so that the checker, which runs at exit, still knows it by name; elsewhere it does nothing. Called
/// before the application, and with it the connection, goes.
void KeepTheGraphicsDriverLoaded();
