#pragma once

/// An OpenGL context of the compatibility profile on Mesa's surfaceless EGL platform, which needs no display,
/// drawing into a framebuffer object of 32-bit colour, 24-bit depth and 8-bit stencil; current while the object
/// lives. The tests' GL contexts and the software peer of the 3D context are all made by it. Invalid where EGL, a
/// driver or framebuffer objects are missing.
class EglOffscreen {
public:
    EglOffscreen(int width, int height);
    ~EglOffscreen();
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    bool IsValid() const { return fValid; }
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }

private:
    void* fContext = nullptr;
    unsigned fFramebuffer = 0;
    unsigned fRenderbuffers[2] = {};
    int fWidth, fHeight;
    bool fValid = false;
};
