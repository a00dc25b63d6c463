#pragma once

#include <string>
#include <thread>

class PublishingPortalDelegate;

/// Draws the publishing job's thumbnail on a thread of its own while the story is exported. It draws a copy of the
/// snapshot read from the snapshot's saved text, since the export changes the snapshot's layers as it writes them.
class SideThumbnail {
public:
    /// Starts at once. The thumbnail goes to `path` through the delegate, which then serves two threads at a time.
    SideThumbnail(PublishingPortalDelegate& delegate, std::string savedText, std::string name, std::string path,
                  int frame);
    ~SideThumbnail() = default;  ///< Waits for the thread.
    SideThumbnail(const SideThumbnail&) = delete;
    SideThumbnail& operator=(const SideThumbnail&) = delete;

    /// Waits for the thread. False when the copy could not be read, so that nothing was drawn.
    bool Wait();

private:
    bool fDrawn = false;  ///< Written by the thread alone, read once it has ended.
    std::jthread fThread;
};
