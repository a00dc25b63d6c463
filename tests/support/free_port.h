#pragma once

/// A loopback port that nothing listens on at the moment of asking, from the system's range of free ports.
unsigned short FreeLoopbackPort();
