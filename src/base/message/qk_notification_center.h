#pragma once

#include <memory>

class QK_Handler;
class QK_Message;

/// Tells whoever has registered for a code that something happened. Codes are negative, apart from those of menus and
/// widgets. Any thread may post; observers are called on the main thread, in the order of their registration, before
/// the post returns. A worker's post is dropped while the main thread's queue is closed.
class QK_NotificationCenter {
public:
    static QK_NotificationCenter* SharedCenter();

    QK_NotificationCenter();
    ~QK_NotificationCenter();

    /// The observer must remove itself before it is destroyed.
    void AddObserver(QK_Handler* observer, int code);
    /// From the code pointed to, or from every code.
    void RemoveObserver(QK_Handler* observer, const int* code = nullptr);

    void PostNotification(int code);
    void PostNotification(QK_Message& message);

private:
    class Registry;
    std::unique_ptr<Registry> fRegistry;
};
