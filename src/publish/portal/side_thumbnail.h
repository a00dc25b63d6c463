#pragma once

#include <future>
#include <optional>
#include <string>
#include <thread>

class PublishingPortalDelegate;

/// Draws the publishing job's thumbnail on a thread of its own, so that it costs the job nothing while the story is
/// exported. It draws a copy of the snapshot, read from the snapshot's saved text as soon as it is made, since the
/// export changes the snapshot's layers as it writes them.
class SideThumbnail {
public:
    /// Starts reading the copy.
    SideThumbnail(PublishingPortalDelegate& delegate, std::string savedText, std::string name);
    /// Waits for the thread; a thumbnail never asked for is not drawn.
    ~SideThumbnail();
    SideThumbnail(const SideThumbnail&) = delete;
    SideThumbnail& operator=(const SideThumbnail&) = delete;

    /// Has the thumbnail of the frame drawn to `path` through the delegate, which then serves two threads at once.
    /// Once only.
    void Draw(std::string path, int frame);
    /// Waits for the drawing. False when the copy could not be read, so that nothing was drawn.
    bool Wait();

private:
    struct Order {
        std::string path;
        int frame;
    };

    std::promise<std::optional<Order>> fOrder;
    bool fOrdered = false;
    bool fDrawn = false;  ///< Written by the thread alone, read once it has ended.
    std::jthread fThread;
};
