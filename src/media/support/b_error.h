#pragma once

class BAlert;

/// Passes a plug-in's messages and questions to the alert object. Without one they are dropped, and the answer is 0.
class BError {
public:
    enum TYPE { kWarning = 0 };

    /// Null changes nothing. Returns the former one.
    static BAlert* SetAlertObject(BAlert* alert);

    static long Show(TYPE type, long number, const char* text);
    static long Show(TYPE type, long first, long second, long third);
    static long SimpleYesNo(long first, long second);
    static long SimpleOkCancel(long first, long second);
    static long SimpleOk(long first, long second);

private:
    static inline BAlert* msAlert = nullptr;
};

/// Shows what BError is given.
class BAlert {
public:
    virtual ~BAlert() = default;
    virtual long Show(BError::TYPE type, long number, const char* text) = 0;
    virtual long Show(BError::TYPE type, long first, long second, long third) = 0;
    virtual long SimpleYesNo(long first, long second) = 0;
    virtual long SimpleOkCancel(long first, long second) = 0;
    virtual long SimpleOk(long first, long second) = 0;
};

void berrorPutWarning(const char* text);
void bWarning(const char* text);
void PutWarning(const unsigned char* pascalText);

inline int gBResError = 0;
inline int BResError() {
    return gBResError;
}
