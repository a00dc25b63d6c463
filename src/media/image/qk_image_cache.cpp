/*
 * Keeps decoded files as entries and lets clients share their pixels, counting the clients of each
 * entry. LoadImage finds or decodes an entry and attaches the client; FreeImage detaches it and
 * may drop an entry left without clients. When the entries exceed the ceiling, UpdateCacheMemory
 * first drops unused ones and then scales large ones down. Methods that hold fLock call others
 * that take it again, so it must be a lock that one thread can take repeatedly.
 */
#include "media/image/qk_image_cache.h"

#include <algorithm>
#include <utility>

#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_io.h"

namespace {

constexpr int kSmallestSide = 2;

std::mutex gInstanceLock;
QK_ImageCache* gInstance = nullptr;

const void* ThisThread() {
    // Only the address counts: each running thread has its own copy, so it tells threads apart.
    static thread_local const char token = 0;
    return &token;
}

uint64_t ByteSize(int width, int height) {
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(Pixel32);
}

}  // namespace

QK_ImageCache::Freeze::Freeze() {
    const std::lock_guard guard(Instance()->fLock);
    ++Instance()->fFreezes;
}

QK_ImageCache::Freeze::~Freeze() {
    const std::lock_guard guard(Instance()->fLock);
    --Instance()->fFreezes;
}

QK_ImageCache* QK_ImageCache::Instance() {
    const std::lock_guard guard(gInstanceLock);
    if (!gInstance)
        gInstance = new QK_ImageCache;
    return gInstance;
}

void QK_ImageCache::Shutdown() {
    const std::lock_guard guard(gInstanceLock);
    // Runs the destructor with gInstanceLock held, so nothing in it may call Instance. Detach
    // keeps to that by clearing fParent before it calls Free.
    delete std::exchange(gInstance, nullptr);
}

QK_ImageCache::~QK_ImageCache() {
    while (!fClients.empty())
        Detach(*fClients.back().image);
}

int QK_ImageCache::LoadImage(const char* path, QK_CachedImage* client, int maxSide, bool defringe) {
    const std::string key = path ? path : "";
    // Held while decoding, so that two threads that want one file decode it once.
    const std::lock_guard guard(fLock);
    // Must come before the search, since freeing the client may delete the very entry that the
    // search would have found.
    client->Free();
    // A forgotten entry has no path, and no empty path finds it.
    const auto known = key.empty() ? fEntries.end() : std::ranges::find(fEntries, key, &QK_CachedImage::fPath);
    if (known != fEntries.end()) {
        Attach(*client, **known);
        return kResultOk;
    }

    auto entry = std::make_unique<QK_CachedImage>();
    if (const int result = QK_ImageIo::LoadImage(key.c_str(), entry.get(), maxSide, defringe); result != kResultOk)
        return result;
    entry->fPath = key;
    Attach(*client, *fEntries.emplace_back(std::move(entry)));
    // Comes after Attach, so that the new entry has a client and is not dropped as unused.
    UpdateCacheMemory();
    return kResultOk;
}

void QK_ImageCache::FreeImage(QK_CachedImage* image) {
    const std::lock_guard guard(fLock);
    const QK_CachedImage* entry = image->fParent;
    if (!entry) {
        // Without a parent the image may itself be an entry, which then loses all its clients; for
        // another image this does nothing.
        DeleteEntry(image);
        return;
    }
    Detach(*image);
    // A forgotten entry would never be found again.
    if (entry->fUseCount == 0 && (!fPreserveUnused || entry->fPath.empty()))
        DeleteEntry(entry);
}

void QK_ImageCache::ForgetFile(const char* path) {
    const std::lock_guard guard(fLock);
    for (const auto& entry : fEntries) {
        // Clients keep the old pixels, while the next LoadImage of the path decodes the file anew.
        if (path && entry->fPath == path)
            entry->fPath.clear();
    }
    std::erase_if(fEntries, [](const auto& entry) { return entry->fPath.empty() && entry->fUseCount == 0; });
}

void QK_ImageCache::PreserveUnusedImages(bool preserve) {
    const std::lock_guard guard(fLock);
    fPreserveUnused = preserve;
}

bool QK_ImageCache::AreUnusedImagesPreserved() const {
    const std::lock_guard guard(fLock);
    return fPreserveUnused;
}

unsigned long long QK_ImageCache::MaxMemoryUsage() const {
    const std::lock_guard guard(fLock);
    return fCeiling;
}

void QK_ImageCache::SetMaxMemoryUsage(unsigned long long bytes) {
    const std::lock_guard guard(fLock);
    fCeiling = bytes;
    UpdateCacheMemory();
}

unsigned long long QK_ImageCache::MemoryUsage() const {
    const std::lock_guard guard(fLock);
    uint64_t bytes = 0;
    for (const auto& entry : fEntries)
        bytes += ByteSize(entry->Width(), entry->Height());
    return bytes;
}

void QK_ImageCache::UpdateCacheMemory() {
    const std::lock_guard guard(fLock);
    if (MemoryUsage() <= fCeiling)
        return;
    ReclaimUnusedMemory();
    if (MemoryUsage() <= fCeiling)
        return;

    // There is at least one entry here, or the usage would be zero. With a ceiling of 100000000
    // bytes and 5 entries, each may keep 75000000 / 5 = 15000000.
    const uint64_t budget = fCeiling * 3 / 4 / fEntries.size();
    for (const auto& entry : fEntries) {
        if (ByteSize(entry->Width(), entry->Height()) > budget && !MayBeInUseElsewhere(*entry))
            ScaleDown(*entry, budget);
    }
}

void QK_ImageCache::ReclaimUnusedMemory() {
    const std::lock_guard guard(fLock);
    std::erase_if(fEntries, [](const auto& entry) { return entry->fUseCount == 0; });
}

void QK_ImageCache::Attach(QK_CachedImage& client, QK_CachedImage& entry) {
    const std::lock_guard guard(fLock);
    fClients.push_back({&client, ThisThread()});
    ++entry.fUseCount;
    client.fParent = &entry;
    client.fPath = entry.fPath;
    client.RefreshFromParent();
}

void QK_ImageCache::Detach(QK_CachedImage& client) {
    std::erase_if(fClients, [&](const Client& other) { return other.image == &client; });
    --client.fParent->fUseCount;
    client.fParent = nullptr;
    client.Free();
}

void QK_ImageCache::DeleteEntry(const QK_CachedImage* entry) {
    // Goes backwards, because Detach erases the element at i and so moves only those already
    // visited.
    for (size_t i = fClients.size(); entry->fUseCount > 0 && i-- > 0;) {
        if (fClients[i].image->fParent == entry)
            Detach(*fClients[i].image);
    }
    std::erase_if(fEntries, [&](const auto& other) { return other.get() == entry; });
}

bool QK_ImageCache::MayBeInUseElsewhere(const QK_CachedImage& entry) const {
    return fFreezes > 0 || std::ranges::any_of(fClients, [&](const Client& client) {
               return client.image->fParent == &entry && client.thread != ThisThread();
           });
}

void QK_ImageCache::ScaleDown(QK_CachedImage& entry, uint64_t budget) {
    int width = entry.fOriginalWidth;
    int height = entry.fOriginalHeight;
    // Halves the original size, not the current one: 4000 x 3000 takes 48000000 bytes, and with a
    // budget of 15000000 one step to 2000 x 1500, or 12000000 bytes, is enough.
    do {
        width /= 2;
        height /= 2;
    } while (ByteSize(width, height) > budget && width >= kSmallestSide && height >= kSmallestSide);

    QK_BaseImage smaller(std::max(width, kSmallestSide), std::max(height, kSmallestSide));
    if (!smaller.IsValid())
        return;
    QK_ImageOps::StretchBlit(entry, smaller, 0, 0, smaller.Width(), smaller.Height(), true);
    // Replaces only the base part, so path, client count and original size stay. The clients still
    // refer to the old pixels until the loop below refreshes them.
    static_cast<QK_BaseImage&>(entry) = std::move(smaller);
    for (const Client& client : fClients) {
        if (client.image->fParent == &entry)
            client.image->RefreshFromParent();
    }
}
