#include "media/image/library/free_image_decoder.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "base/util/scope_guard.h"
#include "media/image/library/free_image_decoder_protocol.h"
#include "media/image/qk_image_io.h"
#include "portable/pico/pico_helper_io.h"
#include "tests/media/support/image_files.h"
#include "tests/support/processes.h"

namespace {

using FreeImageDecoderTest = ImageFileTest;
using namespace std::chrono_literals;

// The processor time that the tests allow a decode; the deadline is several times as long.
constexpr unsigned kSeconds = 10;

// The folder in /proc of a running decoder; empty while there is none.
std::filesystem::path DecoderProcess() {
    for (const std::string& pid : ChildProcesses()) {
        const std::filesystem::path process = "/proc/" + pid;
        std::error_code error;
        if (std::filesystem::read_symlink(process / "exe", error).filename() == kFreeImageDecoderName && !error)
            return process;
    }
    return {};  // gone, or not yet the decoder
}

// The descriptors of a running decoder, each with what it names; empty while there is none.
std::map<std::string, std::string> DecoderDescriptors(const std::filesystem::path& process) {
    std::error_code error;
    std::map<std::string, std::string> descriptors;
    for (const auto& fd : std::filesystem::directory_iterator(process / "fd", error))
        descriptors[fd.path().filename()] = std::filesystem::read_symlink(fd.path(), error).string();
    return error ? std::map<std::string, std::string>() : descriptors;
}

// The soft limit of a running decoder on its address space, in bytes, as /proc gives it.
std::string AddressSpaceLimit(const std::filesystem::path& process) {
    std::ifstream limits(process / "limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.starts_with("Max address space")) {
            std::istringstream fields(line.substr(std::string_view("Max address space").size()));
            std::string soft;
            fields >> soft;
            return soft;
        }
    }
    return "";
}

// The decoder is a program of its own, not a copy of this one, and holds nothing of ours but its socket. It is given a
// pipe to read, which is held open and left empty while it is looked at.
TEST_F(FreeImageDecoderTest, DecodesInAProgramOfItsOwnWithOnlyItsSocket) {
    const int ours = open("/dev/null", O_RDONLY);  // without O_CLOEXEC, as a library might open one
    ASSERT_GE(ours, 0);
    const ScopeGuard closeOurs([&] { close(ours); });
    const std::string pipe = fDir.Path("pipe.png");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    DecoderEnding ending{};
    std::jthread decode(
        [&] { DecodeInFreeImageDecoder(FreeImageDecoder(), pipe.c_str(), FIF_PNG, kSeconds, &ending); });
    // Opening the writing end succeeds once the decoder opens the other.
    int writer = -1;
    for (const auto until = std::chrono::steady_clock::now() + 20s;
         writer < 0 && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(5ms))
        writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0) << "the decoder did not open its file";
    const std::filesystem::path process = DecoderProcess();
    const std::map<std::string, std::string> seen = DecoderDescriptors(process);
    const std::string addressSpace = AddressSpaceLimit(process);
    close(writer);  // the decoder reads an empty file
    decode.join();

    EXPECT_TRUE(seen.contains("3") && seen.at("3").starts_with("socket:"));
    for (const auto& [fd, what] : seen)
        EXPECT_TRUE(fd == "0" || fd == "1" || fd == "2" || fd == "3" || what == pipe) << fd << " " << what;
    EXPECT_EQ(ending, DecoderEnding::kUndecodable);
    if (pico_helper_limits_memory()) {
        EXPECT_EQ(addressSpace, std::to_string(1 << 30));
    }
}

// A PNG whose text chunk claims nearly 2 GB fails in the decoder, which may not map that much, as a damaged file does.
TEST_F(FreeImageDecoderTest, AFileThatClaimsAHugeChunkIsUndecodable) {
    const std::string whole = ReadWholeFile(WriteWithMagick(MakeTestPicture(20, 20, true), "", "a.png"));
    const size_t firstData = whole.find("IDAT") - 4;
    std::string claim = whole.substr(0, firstData) + "\x7F\x00\x00\x25" + "tEXtComment" + std::string(1500, 'x');
    const std::string path = fDir.Write("claims.png", claim);
    DecoderEnding ending{};
    EXPECT_EQ(DecodeInFreeImageDecoder(FreeImageDecoder(), path.c_str(), FIF_PNG, kSeconds, &ending), nullptr);
    EXPECT_NE(ending, DecoderEnding::kDecoded);
}

// A decoder that starts while other threads hold locks (the allocator's above all) must not find them held.
TEST_F(FreeImageDecoderTest, ManyDecodesOnSeveralThreadsWhileAnotherAllocates) {
    const std::string path = WriteWithMagick(MakeTestPicture(61, 45, true), "-compress LZW", "a.tif");
    const QK_BaseImage expected = ReadWithMagick(path);
    constexpr int kThreads = 4;
    constexpr int kDecodesEach = 50;
    std::vector<int> matching(kThreads);
    {
        std::jthread allocating(KeepAllocating);
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < kThreads; ++thread)
            threads.emplace_back([&, thread] {
                for (int i = 0; i < kDecodesEach; ++i)
                    matching[thread] += LargestPixelDifference(Load(path), expected) == 0;
            });
    }
    for (int thread = 0; thread < kThreads; ++thread)
        EXPECT_EQ(matching[thread], kDecodesEach) << thread;
}

// Without a decoder that answers, a picture fails as a damaged one does, and nothing waits past the deadline.
TEST_F(FreeImageDecoderTest, DecodersThatAreMissingOrDoNotAnswerFail) {
    const std::string picture = WriteWithMagick(MakeTestPicture(8, 8, false), "", "a.tif");
    const auto program = [&](const char* name, const char* contents) {
        const std::string path = fDir.Write(name, contents);
        chmod(path.c_str(), 0700);
        return path;
    };
    struct Case {
        std::string program;
        DecoderEnding ending;
        unsigned seconds = kSeconds;
    };
    const Case cases[] = {
        {"", DecoderEnding::kNotStarted},
        {fDir.Path("missing"), DecoderEnding::kNotStarted},
        {program("no_program", "neither a script nor a program"), DecoderEnding::kNotStarted},
        {program("ends.sh", "#!/bin/sh\nexit 0\n"), DecoderEnding::kNoAnswer},
        // It stays until the request is sent, which a busy machine could otherwise hold up past its exit.
        {program("says_no.sh",
                 "#!/bin/sh\nprintf '\\000\\000\\000\\000\\000\\000\\000\\000' >&3\nexec cat <&3 >/dev/null\n"),
         DecoderEnding::kUndecodable},
        // 61 x 61 pixels, and then none.
        {program("says_too_little.sh", "#!/bin/sh\nprintf '=\\000\\000\\000=\\000\\000\\000' >&3\n"),
         DecoderEnding::kNoAnswer},
        // Killed at the deadline, six seconds after it started.
        {program("waits.sh", "#!/bin/sh\nexec sleep 600\n"), DecoderEnding::kNoAnswer, 1},
    };
    for (const Case& c : cases) {
        DecoderEnding ending{};
        EXPECT_FALSE(DecodeInFreeImageDecoder(c.program, picture.c_str(), FIF_TIFF, c.seconds, &ending)) << c.program;
        EXPECT_EQ(ending, c.ending) << c.program;
    }
    DecoderEnding ending{};
    EXPECT_TRUE(DecodeInFreeImageDecoder(FreeImageDecoder(), picture.c_str(), FIF_TIFF, kSeconds, &ending));
    EXPECT_EQ(ending, DecoderEnding::kDecoded);
}

}  // namespace
