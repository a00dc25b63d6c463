// What the program reads from the picture decoder's socket: a size, then the rows. A decoder that crashed halfway or
// was made to lie sends anything; a picture is taken only when all of its rows came.

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "fuzz/support/fuzz_input.h"
#include "media/image/library/free_image_decoder.h"
#include "media/image/library/free_image_decoder_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int ends[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
    std::jthread decoder([&] {
        for (size_t sent = 0; sent < size;) {
            const ssize_t written = send(ends[1], data + sent, size - sent, MSG_NOSIGNAL);
            if (written <= 0)
                break;
            sent += size_t(written);
        }
        close(ends[1]);
    });
    DecoderEnding ending{};
    const std::unique_ptr<OvImage> image =
        ReceiveDecodedImage(ends[0], std::chrono::steady_clock::now() + std::chrono::seconds(10), &ending);
    close(ends[0]);
    decoder.join();
    FUZZ_CHECK((image != nullptr) == (ending == DecoderEnding::kDecoded));
    if (image)
        FUZZ_CHECK(sizeof(DecodedSize) + size_t{image->Width()} * image->Height() * 4 <= size);
    return 0;
}
