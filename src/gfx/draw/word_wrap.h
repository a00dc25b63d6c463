#pragma once

#include <functional>
#include <string>
#include <vector>

/// Gives the width of a zero-terminated UTF-8 text.
using TextMeasure = std::function<int(const char*)>;

/// Whether the text holds a line feed or a carriage return.
bool HasLineBreak(const char* text);

/// Breaks a text into right-trimmed lines no wider than `maxWidth`: after white space where possible, else between
/// characters. Every line feed and carriage return ends a line, and a character that is too wide by itself stays on
/// the line it starts. An empty text has no lines.
std::vector<std::string> WrapText(const char* text, int maxWidth, const TextMeasure& measure);
