/*
 * Factories and writers share the signatures of ImgReadType::create and ImgWriteFormat::Write, so
 * that the plug-in tables can hold them as plain function pointers. GIF can be read but has no
 * writer, and PNG has two.
 */
#pragma once

// The readers and writers behind the built-in plug-ins; see ImgReadType and ImgWriteFormat.

#include "media/image/codecs/img_plugin.h"

std::unique_ptr<ImgRead> NewJPEGRead();
std::unique_ptr<ImgRead> NewBMPRead();
std::unique_ptr<ImgRead> NewGIFRead();
std::unique_ptr<ImgRead> NewTGARead();
std::unique_ptr<ImgRead> NewPNGRead();

bool WriteJPEG(std::FILE* file, const QK_image& image, int quality);
bool WriteBMP(std::FILE* file, const QK_image& image, int quality);
bool WriteTGA(std::FILE* file, const QK_image& image, int quality);
bool WritePNG(std::FILE* file, const QK_image& image, int quality);
bool WritePNGOverBlack(std::FILE* file, const QK_image& image, int quality);
