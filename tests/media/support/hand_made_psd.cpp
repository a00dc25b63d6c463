/*
 * Builds a Photoshop file from the inside out as strings, so that Block can take each section's
 * length from its finished contents. HandMadeFile gathers the layer records and the channel data
 * separately in one pass, because the format stores all records before the first data.
 */
#include "tests/media/support/hand_made_psd.h"

using namespace std::string_literals;

std::string BigEndian(uint32_t value, int size) {
    std::string bytes;
    // Goes from the highest byte asked for to the lowest: BigEndian(258, 2) gives 01 02. Bits
    // above the size are dropped, so a negative number keeps its two's complement form.
    while (size-- > 0)
        bytes += static_cast<char>(value >> (8 * size));
    return bytes;
}

std::string Block(const std::string& contents) {
    return BigEndian(contents.size(), 4) + contents;
}

std::string HandMadeFile(const std::vector<HandMadeLayer>& layers, int depth, int colorMode, QK_Point size) {
    // The count is stored as a negative number: one layer gives FF FF, which is -1 in 16 bits.
    std::string records = BigEndian(-layers.size(), 2);
    std::string data;
    for (const HandMadeLayer& layer : layers) {
        for (const int edge : {layer.bounds.top, layer.bounds.left, layer.bounds.bottom, layer.bounds.right})
            records += BigEndian(edge, 4);
        records += BigEndian(layer.channels.size(), 2);
        for (const auto& [id, stored] : layer.channels) {
            records += BigEndian(id, 2) + BigEndian(stored.size(), 4);
            data += stored;
        }
        // A length byte comes first, then the whole is padded to a multiple of four: "ab" takes 3
        // bytes and grows to 4.
        std::string name = BigEndian(layer.name.size(), 1) + layer.name;
        name.resize((name.size() + 3) / 4 * 4);
        // The s suffix keeps the zero bytes. The third of the four is the flags, where 2 marks a
        // hidden layer.
        records += "8BIM" + layer.blendKey + (layer.visible ? "\xFF\0\0\0"s : "\xFF\0\2\0"s) +
                   Block(Block(layer.mask) + Block("") + name + layer.moreBlocks);
    }
    return "8BPS\0\1\0\0\0\0\0\0\0\3"s + BigEndian(size.y, 4) + BigEndian(size.x, 4) + BigEndian(depth, 2) +
           BigEndian(colorMode, 2) + Block("") + Block("") + Block(Block(records + data) + Block(""));
}
