#pragma once

class QK_DynamicText;

/// A label that wraps its text into lines of at most `width` points, and is as tall as they are.
QK_DynamicText* NewWrappedText(const char* text, int width);
