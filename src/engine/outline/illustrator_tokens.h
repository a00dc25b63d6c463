#pragma once

#include <string>

class QK_IoStream;

/// The next comment of a PostScript text, or the next operator with the operands before it. Empty at the end.
std::string ReadIllustratorToken(QK_IoStream& stream);
