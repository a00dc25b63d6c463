#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/math/math_fwd.h"
#include "base/text/qk_string.h"

class QK_IoStream;
class QK_Path;
class QK_SecureAccess;

/// A code and an ordered list of named values: the record of events, commands, preferences and metadata. A value is a
/// text, which the typed setters and getters format and parse, or a sub-message that the message owns.
class QK_Message {
public:
    QK_Message() = default;
    explicit QK_Message(int what) : fWhat(what) {}
    QK_Message(const QK_Message& other) { Copy(&other); }
    QK_Message(QK_Message&&) = default;
    QK_Message& operator=(const QK_Message& other);
    QK_Message& operator=(QK_Message&&) = default;

    [[nodiscard]] static QK_Message* message(int what) { return new QK_Message(what); }

    /// Becomes a deep copy, code included.
    void Copy(const QK_Message* from);

    // Keys, in the order in which they were first set.
    int CountKeys() const { return static_cast<int>(fPairs.size()); }
    const char* GetKeyName(int index) const;  ///< Empty when out of range.
    void SetKeyName(int index, const char* name);
    int GetKeyId(const char* key) const;  ///< -1 when missing.
    bool HasKey(const char* key) const { return GetKeyId(key) >= 0; }
    bool ValueIsQK_Message(int index) const;
    bool ValueIsQK_Message(const char* key) const { return ValueIsQK_Message(GetKeyId(key)); }
    void Remove(const char* key);
    void ClearKeys();
    /// Whether `other` holds the same value at `key`, text or sub-message alike to its last key, or neither holds one.
    bool SameValue(const char* key, const QK_Message& other) const;
    /// Gives `key` the value that `from` holds there, a copy of it, or takes the key away where `from` holds none.
    void CopyValue(const char* key, const QK_Message& from);

    void Set(const char* key, const char* text);
    void Set(const char* key, bool value);
    void Set(const char* key, int value);
    void Set(const char* key, long long value);
    void Set(const char* key, float value);
    void Set(const char* key, const rgb_color& value);
    void Set(const char* key, const QK_Point& value);
    void Set(const char* key, const QK_Vector2& value);
    void Set(const char* key, const QK_Vector3& value);
    void Set(const char* key, const QK_Rect& value);
    void Set(const char* key, QK_Message* subMessage);  ///< Takes it over.
    void Set(const char* key, std::unique_ptr<QK_Message> subMessage) { Set(key, subMessage.release()); }
    void Set(const char* key, const void* pointer) = delete;  ///< It would pass as a bool; use `SetPtr`.
    void SetPtr(const char* key, const void* pointer);

    // Each is true when the key exists. What the text does not supply is left as it was.
    bool Get(const char* key, const char** text) const;  ///< Valid until the message next changes.
    bool Get(const char* key, QK_String* text) const;
    bool Get(const char* key, bool* value) const;
    bool Get(const char* key, int* value) const;
    bool Get(const char* key, long long* value) const;
    bool Get(const char* key, float* value) const;
    bool Get(const char* key, rgb_color* value) const;
    bool Get(const char* key, QK_Point* value) const;
    bool Get(const char* key, QK_Vector2* value) const;
    bool Get(const char* key, QK_Vector3* value) const;
    bool Get(const char* key, QK_Rect* value) const;
    bool Get(const char* key, QK_Message** subMessage) const;  ///< False for a text as well.
    bool GetPtr(const char* key, void** pointer) const;

    /// The value of a key, or `fallback` when it is missing.
    template <class T>
    T GetOr(const char* key, T fallback) const {
        Get(key, &fallback);
        return fallback;
    }

    // A missing key gives zeros, the empty text or null; its colour is opaque black.
    const char* GetString(const char* key) const { return GetOr(key, ""); }
    bool GetBool(const char* key) const { return GetOr(key, false); }
    int GetInt(const char* key) const { return GetOr(key, 0); }
    long long GetInt64(const char* key) const { return GetOr(key, 0LL); }
    float GetFloat(const char* key) const { return GetOr(key, 0.0f); }
    rgb_color GetColor(const char* key) const;
    QK_Point GetPoint(const char* key) const;
    QK_Vector2 GetVector2(const char* key) const;
    QK_Vector3 GetVector3(const char* key) const;
    QK_Rect GetRect(const char* key) const;
    QK_Message* GetMessage(const char* key) const { return GetOr<QK_Message*>(key, nullptr); }
    void* GetPtr(const char* key) const;
    /// The sub-message of a key, which is made (in place of any text) when there is none.
    QK_Message* GetOrAddMessage(const char* key);

    // Paths are stored as plain text: there is no sandbox, and `*access` is always set to null.
    void SetSecurePath(const char* key, const char* path, QK_Path* base = nullptr, bool readOnly = false,
                       QK_SecureAccess** access = nullptr);
    bool GetSecurePath(const char* key, QK_Path& path, QK_Path* base = nullptr, bool readOnly = false,
                       QK_SecureAccess** access = nullptr) const;
    void SetSecurityInfo(const char* /*key*/, QK_SecureAccess* /*access*/) {}
    bool GetSecurityInfo(const char* /*key*/, QK_SecureAccess** /*access*/) const { return false; }

    /// Replaces the pairs with those read. False when the text stops or is damaged before its end line; the pairs up
    /// to there are kept.
    bool Load(QK_IoStream* stream);
    void Save(QK_IoStream* stream, bool withCode = false) const;

    /// What reading a message file found.
    enum class FileLoad {
        kRead,       ///< The whole message, or an empty file, which is what an empty message saves.
        kNotOpened,  ///< The message is untouched.
        kDamaged,    ///< The file stops or is damaged before its end line; the pairs up to there are kept.
    };
    FileLoad Load(const char* path);
    /// Replaces the file safely, without the code. On failure the old file is whole.
    bool Save(const char* path) const;
    void DumpToFile(FILE* file, int depth = 0) const;

private:
    struct Pair {
        QK_String fKey;
        QK_String fText;
        std::unique_ptr<QK_Message> fMessage;
    };

    /// Hashes keys as views, so that a lookup makes no string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    const Pair* FindPair(const char* key) const;
    static bool SamePair(const Pair& a, const Pair& b);
    Pair& SetText(const char* key, QK_String text);
    void ForgetIndex() const;

    std::vector<Pair> fPairs;
    /// The first index of each key among `fPairs[0, fIndexed)`, kept only for messages large enough to need it
    /// (settings and metadata), so that reading n keys costs n lookups of constant time.
    mutable std::unordered_map<std::string, int, KeyHash, std::equal_to<>> fIndex;
    mutable size_t fIndexed = 0;

public:
    int fWhat = 0;
};
