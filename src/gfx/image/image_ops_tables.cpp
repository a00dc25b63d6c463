/*
 * Fills two lookup tables of 256 by 256 bytes at compile time, indexed by alpha and then by value.
 */
#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr QK_ImageOps::AlphaTable Tabulate(uint8_t (*function)(unsigned, unsigned)) {
    QK_ImageOps::AlphaTable table{};
    for (unsigned alpha = 0; alpha < 256; ++alpha) {
        uint8_t* row = table[alpha].data();
        for (unsigned value = 0; value < 256; ++value)
            row[value] = function(alpha, value);
    }
    return table;
}

}  // namespace

// constinit rejects a start-up initializer, so the table is complete before any code runs and
// InitAlphaTables only sets flags.
constinit const QK_ImageOps::AlphaTable QK_ImageOps::gAlphaMask = Tabulate(MulAlpha);
constinit const QK_ImageOps::AlphaTable QK_ImageOps::gAlphaBlack = Tabulate(DivAlpha);

void QK_ImageOps::InitAlphaTables() {
    gSSEAvailable = true;
    gAlphaInit = true;
}
