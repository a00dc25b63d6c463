#include <gtest/gtest.h>

#include <string>

#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

// Archives whose records lie about their items, and archives that other programs write to streams, as the
// extraction tool meets them.

namespace {

std::string Tool(const std::string& arguments) {
    return Quote(ZipArchiveTool()) + " " + arguments;
}

// Runs a Python script in `folder`; the script writes its archive there.
void RunPython(const TempDir& folder, const std::string& script) {
    folder.Write("make.py", script);
    CommandResult result = RunShell("cd " + Quote(folder.Path()) + " && python3 make.py");
    ASSERT_EQ(result.status, 0) << result.text;
}

// Python lines that write "lie.zip".
struct Lie {
    const char* name;
    const char* script;
    const char* expected;              // a part of the error text
    const char* prelude = "";          // Python lines that run before the script
    bool misplaces_directory = false;  // behind a prefix, the directory is then met as no entry at all
};

// Writes "lie.zip" of three items and finds its end record `e` and the directory's `size` and `offset` in `b`.
constexpr const char* kThreeItems =
    "import zipfile, struct\n"
    "with zipfile.ZipFile('lie.zip', 'w') as z:\n"
    "    for i in range(3): z.writestr('f%d.txt' % i, 'item %d ' % i * 50)\n"
    "b = bytearray(open('lie.zip', 'rb').read())\n"
    "e = b.rfind(b'PK\\x05\\x06')\n"
    "size, offset = struct.unpack_from('<II', b, e + 12)\n";

const Lie kLies[] = {
    {"central size below the local one",
     "import zipfile, struct\n"
     "with zipfile.ZipFile('lie.zip', 'w', zipfile.ZIP_STORED) as z: z.writestr('big.txt', b'A' * 100000)\n"
     "b = bytearray(open('lie.zip', 'rb').read())\n"
     "c = b.find(b'PK\\x01\\x02')\n"
     "struct.pack_into('<II', b, c + 20, 100, 100)\n"
     "open('lie.zip', 'wb').write(b)",
     "the sizes of zip item \"big.txt\" in its local header differ from those in the central directory"},
    {"twenty items over one local header",
     "import zlib, struct\n"
     "plain = bytes(1 << 20)\n"
     "c = zlib.compressobj(9, zlib.DEFLATED, -15)\n"
     "raw = c.compress(plain) + c.flush()\n"
     "crc = zlib.crc32(plain)\n"
     "local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 8, 0, 0x21, crc, len(raw), len(plain), 2, 0) + b'z0' + "
     "raw\n"
     "cd = b''\n"
     "for i in range(20):\n"
     "    n = b'z%d' % i\n"
     "    cd += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, 8, 0, 0x21, crc, len(raw), len(plain),\n"
     "                      len(n), 0, 0, 0, 0, 0, 0) + n\n"
     "end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 20, 20, len(cd), len(local), 0)\n"
     "open('lie.zip', 'wb').write(local + cd + end)",
     "zip items \"z0\" and \"z1\" overlap (a possible zip bomb)"},
    {"end record counting 0 of 9",
     "import zipfile, struct\n"
     "with zipfile.ZipFile('lie.zip', 'w') as z:\n"
     "    for i in range(9): z.writestr('f%d.txt' % i, 'item %d' % i)\n"
     "b = bytearray(open('lie.zip', 'rb').read())\n"
     "e = b.rfind(b'PK\\x05\\x06')\n"
     "struct.pack_into('<HH', b, e + 8, 0, 0)\n"
     "open('lie.zip', 'wb').write(b)",
     "the zip end record counts 0 items, but the central directory holds more"},
    {"end record counting 3 of 9",
     "import zipfile, struct\n"
     "with zipfile.ZipFile('lie.zip', 'w') as z:\n"
     "    for i in range(9): z.writestr('f%d.txt' % i, 'item %d' % i)\n"
     "b = bytearray(open('lie.zip', 'rb').read())\n"
     "e = b.rfind(b'PK\\x05\\x06')\n"
     "struct.pack_into('<HH', b, e + 8, 3, 3)\n"
     "open('lie.zip', 'wb').write(b)",
     "the zip end record counts 3 items, but the central directory holds more"},
    // A directory that the end record misplaces or miscounts, where the reading of it runs into the end record.
    {"the directory's last entry cut short",
     "b = b[:e - 20] + b[e:]\n"
     "open('lie.zip', 'wb').write(b)",
     "the zip central directory is cut short: its entry 3 of 3 runs into the end record", kThreeItems, true},
    {"end record counting 5 of 3",
     "struct.pack_into('<HH', b, e + 8, 5, 5)\n"
     "open('lie.zip', 'wb').write(b)",
     "the zip end record counts 5 items, but the central directory holds 3", kThreeItems},
    {"the directory gone",
     "b = b[:offset] + b[e:]\n"
     "open('lie.zip', 'wb').write(b)",
     "the zip end record counts 3 items, but the central directory holds 0", kThreeItems, true},
    {"the directory's offset past the end",
     "struct.pack_into('<I', b, e + 16, len(b) + 100)\n"
     "open('lie.zip', 'wb').write(b)",
     "the zip end record places the central directory after itself", kThreeItems, true},
    // Which header is right is not known, and taking either would decode bytes as what they are not.
    {"stored in the local header, deflated in the central directory",
     "import zipfile\n"
     "with zipfile.ZipFile('lie.zip', 'w', zipfile.ZIP_DEFLATED) as z: z.writestr('plain.txt', 'plain words ' * 100)\n"
     "b = bytearray(open('lie.zip', 'rb').read())\n"
     "b[8] = 0\n"
     "open('lie.zip', 'wb').write(b)",
     "the method of zip item \"plain.txt\" in its local header differs from that in the central directory"},
    {"encrypted in the local header only",
     "import zipfile\n"
     "with zipfile.ZipFile('lie.zip', 'w') as z: z.writestr('plain.txt', 'plain words ' * 100)\n"
     "b = bytearray(open('lie.zip', 'rb').read())\n"
     "b[6] |= 1\n"
     "open('lie.zip', 'wb').write(b)",
     "zip item \"plain.txt\" is not encrypted in the central directory, but its local header says otherwise"},
    {"encrypted in the central directory only",
     "import zipfile\n"
     "with zipfile.ZipFile('lie.zip', 'w') as z: z.writestr('plain.txt', 'plain words ' * 100)\n"
     "b = bytearray(open('lie.zip', 'rb').read())\n"
     "b[b.find(b'PK\\x01\\x02') + 8] |= 1\n"
     "open('lie.zip', 'wb').write(b)",
     "zip item \"plain.txt\" is encrypted in the central directory, but its local header says otherwise"},
};

TEST(ArchiveLies, EachLieIsRefusedBeforeAnythingIsWritten) {
    for (const Lie& lie : kLies) {
        TempDir temp;
        RunPython(temp, std::string(lie.prelude) + lie.script);
        std::string target = temp.Path("out");
        CommandResult result = RunShell(Tool("extract " + Quote(temp.Path("lie.zip")) + " " + Quote(target)));
        EXPECT_EQ(result.status, 1) << lie.name;
        EXPECT_NE(result.text.find(lie.expected), std::string::npos) << lie.name << ": " << result.text;
        // Nothing at all was extracted: each lie is seen before the first item's data.
        EXPECT_EQ(RunShell("[ ! -d " + Quote(target) + " ] || find " + Quote(target) + " -type f").text, "")
            << lie.name;
    }
}

TEST(ArchiveLies, SplitArchivesAreRefusedAtListing) {
    if (!HaveProgram("zip"))
        GTEST_SKIP() << "zip is not installed";
    TempDir temp;
    RunPython(temp, "import random\nrandom.seed(7)\nopen('noise.bin', 'wb').write(random.randbytes(300000))");
    CommandResult made = RunShell("cd " + Quote(temp.Path()) + " && zip -q -s 100k split.zip noise.bin");
    ASSERT_EQ(made.status, 0) << made.text;
    CommandResult result = RunShell(Tool("list " + Quote(temp.Path("split.zip"))));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.text.find("the archive is split over several files, which is not supported"), std::string::npos)
        << result.text;
}

// Writers on a stream that cannot seek leave every size to a descriptor; the central directory holds them all. What
// the local header holds in their place does not count: zip encrypting to a pipe puts its time where the CRC goes,
// and sizes without the cipher's header.
struct Stream {
    const char* name;
    const char* program;
    const char* command;               // run in a folder that holds nums.txt; writes stream.zip
    const char* passphrase = nullptr;  // for extracting
};

const Stream kStreams[] = {
    {"zip bzip2 to a pipe", "zip", "zip -q -Z bzip2 - nums.txt | cat > stream.zip"},
    {"zip deflate to a pipe", "zip", "zip -q - nums.txt | cat > stream.zip"},
    {"zip stored to a pipe", "zip", "zip -q -0 - nums.txt | cat > stream.zip"},
    {"zip encrypting deflate to a pipe", "zip", "zip -q -P 'p w' - nums.txt | cat > stream.zip", "p w"},
    {"zip encrypting stored to a pipe", "zip", "zip -q -0 -P 'p w' - nums.txt | cat > stream.zip", "p w"},
    {"Python bzip2 to a pipe", "python3",
     "python3 -c 'import sys, zipfile\n"
     "with zipfile.ZipFile(sys.stdout.buffer, \"w\", zipfile.ZIP_BZIP2) as z: z.write(\"nums.txt\")' | cat > "
     "stream.zip"},
    {"Python deflate to a pipe", "python3",
     "python3 -c 'import sys, zipfile\n"
     "with zipfile.ZipFile(sys.stdout.buffer, \"w\", zipfile.ZIP_DEFLATED) as z: z.write(\"nums.txt\")' | cat > "
     "stream.zip"},
};

TEST(ArchiveStreams, EveryMethodTakesItsSizesFromTheDirectory) {
    TempDir temp;
    std::string numbers;
    for (int i = 0; i < 20000; ++i)
        numbers += std::to_string(i) + "\n";
    temp.Write("nums.txt", numbers);
    for (const Stream& stream : kStreams) {
        if (!HaveProgram(stream.program)) {
            std::printf("%s is not installed: %s skipped\n", stream.program, stream.name);
            continue;
        }
        CommandResult made = RunShell("cd " + Quote(temp.Path()) + " && " + stream.command);
        ASSERT_EQ(made.status, 0) << stream.name << ": " << made.text;
        std::string target = temp.Path("out");
        RunShell("rm -rf " + Quote(target));
        std::string passphrase = stream.passphrase ? " --passphrase " + Quote(stream.passphrase) : "";
        CommandResult result =
            RunShell(Tool("extract " + Quote(temp.Path("stream.zip")) + " " + Quote(target) + passphrase));
        EXPECT_EQ(result.status, 0) << stream.name << ": " << result.text;
        EXPECT_EQ(ReadWholeFile(target + "/nums.txt"), numbers) << stream.name;
    }
}

}  // namespace

// Bytes put in front of an archive (a self-extracting stub, or `cat stub.bin a.zip`) move every record, while the
// offsets inside still count from the archive's own start; archives whose writer counted the stub in read as well.
// Python writes each archive and its expected files; the stub ends in bytes that look like no record.
constexpr const char* kPrefixed =
    "import zipfile, struct, os\n"
    "stub = b'#!/bin/sh\\necho stub\\nexit 0\\n' + bytes(1000)\n"
    "items = {'d/one.txt': b'one line\\n' * 40, 'two.bin': bytes(range(256)) * 10}\n"
    "def write(z):\n"
    "    z.writestr('d/', '')\n"
    "    z.writestr('d/one.txt', items['d/one.txt'], zipfile.ZIP_DEFLATED)\n"
    "    z.writestr('two.bin', items['two.bin'])\n"
    "with zipfile.ZipFile('plain.zip', 'w') as z: write(z)\n"
    "b = open('plain.zip', 'rb').read()\n"
    "open('left.zip', 'wb').write(stub + b)\n"
    // The same archive with Zip64 end records: the classic one saturated, the Zip64 one in front of its locator.
    "e = b.rfind(b'PK\\x05\\x06')\n"
    "n, size, offset = struct.unpack_from('<HII', b, e + 10)\n"
    "end64 = struct.pack('<IQHHIIQQQQ', 0x06064b50, 44, 45, 45, 0, 0, n, n, size, offset)\n"
    "locator = struct.pack('<IIQI', 0x07064b50, 0, e, 1)\n"
    "end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)\n"
    "open('left64.zip', 'wb').write(stub + b[:e] + end64 + locator + end)\n"
    // Appending to a file that is no archive counts the stub in every offset.
    "open('counted.zip', 'wb').write(stub)\n"
    "with zipfile.ZipFile('counted.zip', 'a') as z: write(z)\n"
    "for name in ('left.zip', 'left64.zip', 'counted.zip'):\n"
    "    with zipfile.ZipFile(name) as z:\n"
    "        assert {i: z.read(i) for i in items} == items, name\n"
    "for name, data in items.items():\n"
    "    os.makedirs(os.path.dirname('expected/' + name) or '.', exist_ok=True)\n"
    "    open('expected/' + name, 'wb').write(data)\n";

TEST(ArchivePrefixed, DataInFrontOfAnArchiveIsSkipped) {
    TempDir temp;
    RunPython(temp, kPrefixed);
    for (const char* name : {"left.zip", "left64.zip", "counted.zip"}) {
        std::string target = temp.Path(std::string("out-") + name);
        CommandResult listed = RunShell(Tool("list " + Quote(temp.Path(name))));
        EXPECT_EQ(listed.status, 0) << name << ": " << listed.text;
        EXPECT_EQ(listed.text, RunShell(Tool("list " + Quote(temp.Path("plain.zip")))).text) << name;
        CommandResult result = RunShell(Tool("extract " + Quote(temp.Path(name)) + " " + Quote(target)));
        EXPECT_EQ(result.status, 0) << name << ": " << result.text;
        CommandResult same = RunShell("diff -r " + Quote(temp.Path("expected")) + " " + Quote(target));
        EXPECT_EQ(same.status, 0) << name << ": " << same.text;
    }
}

TEST(ArchivePrefixed, LiesBehindAPrefixAreStillRefused) {
    // The lies are written whole and then moved by a stub of their own, offsets left as they were.
    for (const Lie& lie : kLies) {
        TempDir temp;
        RunPython(temp,
                  std::string(lie.prelude) + lie.script +
                      "\nb = open('lie.zip', 'rb').read()\nopen('lie.zip', 'wb').write(b'MZ' + bytes(510) + b)\n");
        std::string target = temp.Path("out");
        CommandResult result = RunShell(Tool("extract " + Quote(temp.Path("lie.zip")) + " " + Quote(target)));
        EXPECT_EQ(result.status, 1) << lie.name;
        if (!lie.misplaces_directory) {
            EXPECT_NE(result.text.find(lie.expected), std::string::npos) << lie.name << ": " << result.text;
        }
        EXPECT_EQ(RunShell("[ ! -d " + Quote(target) + " ] || find " + Quote(target) + " -type f").text, "")
            << lie.name;
    }
}
