/*
 * Runs encrypted zip items through the command-line tool and through the NRZip handle calls, and
 * checks the exit status, the error text and the extracted bytes. A Python script, run inside the
 * test's own TempDir, writes each archive byte by byte, so the tests control header fields and
 * cipher headers that an ordinary packer would choose for itself. Three tests share one archive of
 * two items and differ in the passphrase: none, a wrong one that passes the header check, and the
 * right one. The last test builds an item flagged as strongly encrypted and expects a refusal
 * whatever the passphrase.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/nrzip/nrzip.h"
#include "tests/archive/support/archive_support.h"
#include "tests/support/temp_dir.h"

// Encrypted items. Those under the traditional cipher have a header that checks a passphrase by one byte only: a
// passphrase that is not the item's gets past that check once in 256 tries.

namespace {

// Only the program's path is quoted here. The arguments join the shell command as they are, so
// callers quote each path themselves and can pass several options in one string.
std::string Tool(const std::string& arguments) {
    return Quote(ZipArchiveTool()) + " " + arguments;
}

// Writes "crypt.zip": a deflated item with a data descriptor (its check byte from the time) and a stored one (its
// check byte from the CRC), both under the passphrase "pass", with cipher headers that the wrong passphrase "???"
// also gets past.
const char* const kMakeArchive =
    "import random, struct, zlib\n"
    "\n"
    "def update(keys, byte):\n"
    "    k0, k1, k2 = keys\n"
    "    k0 = zlib.crc32(bytes([byte]), k0 ^ 0xFFFFFFFF) ^ 0xFFFFFFFF\n"
    "    k1 = ((k1 + (k0 & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF\n"
    "    k2 = zlib.crc32(bytes([k1 >> 24]), k2 ^ 0xFFFFFFFF) ^ 0xFFFFFFFF\n"
    "    return [k0, k1, k2]\n"
    "\n"
    "def keys_of(passphrase):\n"
    "    keys = [0x12345678, 0x23456789, 0x34567890]\n"
    "    for b in passphrase:\n"
    "        keys = update(keys, b)\n"
    "    return keys\n"
    "\n"
    "def stream_byte(keys):\n"
    "    t = (keys[2] | 2) & 0xFFFF\n"
    "    return ((t * (t ^ 1)) >> 8) & 0xFF\n"
    "\n"
    "def encrypt(passphrase, plain):\n"
    "    keys, out = keys_of(passphrase), bytearray()\n"
    "    for b in plain:\n"
    "        out.append(b ^ stream_byte(keys))\n"
    "        keys = update(keys, b)\n"
    "    return bytes(out)\n"
    "\n"
    "def decrypt(passphrase, data):\n"
    "    keys, out = keys_of(passphrase), bytearray()\n"
    "    for c in data:\n"
    "        b = c ^ stream_byte(keys)\n"
    "        out.append(b)\n"
    "        keys = update(keys, b)\n"
    "    return bytes(out)\n"
    "\n"
    "# A cipher header under b'pass' whose check byte a stand-in passphrase reproduces as well.\n"
    "def header_passing(check, other, rng):\n"
    "    while True:\n"
    "        head = encrypt(b'pass', bytes(rng.randrange(256) for _ in range(11)) + bytes([check]))\n"
    "        if decrypt(other, head)[11] == check:\n"
    "            return head\n"
    "\n"
    "rng = random.Random(34)\n"
    "DOS_TIME, DOS_DATE = 0x6A21, 0x5A21  # the check byte of a streamed item: 0x6A\n"
    "items = [('deflated.txt', 8, True, b''.join(b'line %d of the story\\n' % i for i in range(3000))),\n"
    "         ('stored.txt', 0, False, b'a stored item, checked by its CRC\\n' * 40)]\n"
    "body, central = b'', b''\n"
    "for name, method, streamed, plain in items:\n"
    "    crc = zlib.crc32(plain)\n"
    "    if method == 8:\n"
    "        c = zlib.compressobj(6, zlib.DEFLATED, -15)\n"
    "        packed = c.compress(plain) + c.flush()\n"
    "    else:\n"
    "        packed = plain\n"
    "    check = DOS_TIME >> 8 if streamed else crc >> 24\n"
    "    head = header_passing(check, b'\\x3f\\x3f\\x3f', rng)\n"
    "    # The data goes on under the keys the 12 header bytes left.\n"
    "    keys = keys_of(b'pass')\n"
    "    for b in decrypt(b'pass', head):\n"
    "        keys = update(keys, b)\n"
    "    enc = bytearray()\n"
    "    for b in packed:\n"
    "        enc.append(b ^ stream_byte(keys))\n"
    "        keys = update(keys, b)\n"
    "    data = head + bytes(enc)\n"
    "    flags = 1 | (8 if streamed else 0)\n"
    "    local_sizes = (0, 0, 0) if streamed else (crc, len(data), len(plain))\n"
    "    offset = len(body)\n"
    "    body += struct.pack('<IHHHHHIIIHH', 0x04034B50, 20, flags, method, DOS_TIME, DOS_DATE, *local_sizes,\n"
    "                        len(name), 0) + name.encode() + data\n"
    "    if streamed:\n"
    "        body += struct.pack('<IIII', 0x08074B50, crc, len(data), len(plain))\n"
    "    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 0x031E, 20, flags, method, DOS_TIME, DOS_DATE, crc,\n"
    "                           len(data), len(plain), len(name), 0, 0, 0, 0, 0o100644 << 16, offset) + name.encode()\n"
    "end = struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, len(items), len(items), len(central), len(body), 0)\n"
    "open('crypt.zip', 'wb').write(body + central + end)\n";

// The script draws random headers until one passes under both passphrases, about 256 draws per
// item on average; its fixed seed makes those draws the same on every run. The script stays in the
// folder beside the archive, which the folder listing in the first test counts on. A failed run is
// reported with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
std::string MakeArchive(const TempDir& temp) {
    temp.Write("make.py", kMakeArchive);
    CommandResult made = RunShell("cd " + Quote(temp.Path()) + " && python3 make.py");
    EXPECT_EQ(made.status, 0) << made.text;
    return temp.Path("crypt.zip");
}

// Every item that is asked for, through every road that decodes, fails the same way.
void ExpectEveryItemFails(const std::string& archive, const char* passphrase, const std::string& expected) {
    NRZipHandle handle = nullptr;
    // Opening must succeed even with a missing or wrong passphrase: the refusal belongs to the
    // single item. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(NRZipArchiveOpen(archive.c_str(), passphrase, &handle));
    NRZipItemHandle item = nullptr;
    int items = 0;
    // A null item asks for the first one, and each call moves on from the item it is given. One
    // item's failure must not stop the walk to the next.
    while (NRZipGetNextItemHandle(handle, &item)) {
        ++items;
        // Either step may be the one that fails. Stored bytes deciphered with the wrong keys have
        // no compressed structure to violate, so only their CRC can give them away, and that is
        // known once the data has been read. Close runs only if the open succeeded.
        EXPECT_FALSE(NRZipFileOpen(handle, item) && NRZipFileClose(handle));
        EXPECT_NE(std::string(NRZipGetLastErrorMessage(handle)).find(expected), std::string::npos)
            << NRZipGetLastErrorMessage(handle);
        EXPECT_FALSE(NRZipExtractItemTo(handle, item, (archive + ".out").c_str(), true, false));
        EXPECT_NE(std::string(NRZipGetLastErrorMessage(handle)).find(expected), std::string::npos)
            << NRZipGetLastErrorMessage(handle);
    }
    // Without this count, a walk that found no items would pass with nothing checked. It matches
    // the two entries of the script's item list.
    EXPECT_EQ(items, 2);
    NRZipArchiveClose(handle);
}

TEST(ArchiveTraditionalCipher, NoPassphraseIsRefusedBeforeDecoding) {
    TempDir temp;
    std::string archive = MakeArchive(temp);
    CommandResult result = RunShell(Tool("extract " + Quote(archive) + " " + Quote(temp.Path("out"))));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.text, "the zip item is encrypted, and no passphrase was given\n");
    // Neither the target folder nor a partial file may be left. This must run before the helper
    // below, whose extraction target lies in the same folder.
    EXPECT_EQ(RunShell("ls -A " + Quote(temp.Path())).text, "crypt.zip\nmake.py\n");
    ExpectEveryItemFails(archive, nullptr, "the zip item is encrypted, and no passphrase was given");
    // An empty passphrase counts as none, with the same text as a null one.
    ExpectEveryItemFails(archive, "", "the zip item is encrypted, and no passphrase was given");
    // Listing needs no passphrase.
    result = RunShell(Tool("list " + Quote(archive)));
    EXPECT_EQ(result.status, 0) << result.text;
    EXPECT_NE(result.text.find("stored.txt"), std::string::npos) << result.text;

    // The passphrase given after the refusal opens the item.
    NRZipHandle handle = nullptr;
    // One handle and one item handle serve both attempts: the refused extraction must leave them
    // usable, so that setting the key is enough and nothing is reopened.
    ASSERT_TRUE(NRZipArchiveOpen(archive.c_str(), nullptr, &handle));
    NRZipItemHandle item = nullptr;
    ASSERT_TRUE(NRZipGetNextItemHandle(handle, &item));
    EXPECT_FALSE(NRZipExtractItemTo(handle, item, temp.Path("late").c_str(), true, false));
    ASSERT_TRUE(NRZipSetEncryptionKey(handle, "pass"));
    EXPECT_TRUE(NRZipExtractItemTo(handle, item, temp.Path("late").c_str(), true, false))
        << NRZipGetLastErrorMessage(handle);
    // The script's 3000 lines have 19 fixed characters each, 57000 in all, and the numbers 0 to
    // 2999 add 10 + 180 + 2700 + 8000 = 10890 digits, which gives 67890.
    EXPECT_EQ(ReadWholeFile(temp.Path("late/deflated.txt")).size(), 67890u);
    NRZipArchiveClose(handle);
}

// What a wrong passphrase that gets past the check gives is the decoder's failure, with a word on the passphrase.
TEST(ArchiveTraditionalCipher, WrongPassphrasePastTheCheckIsNamedAsAPossibleCause) {
    TempDir temp;
    std::string archive = MakeArchive(temp);
    // The backslashes keep two question marks and the closing quote from forming a trigraph; the
    // program receives three plain question marks. The single quotes stop the shell from expanding
    // them as a file name pattern.
    CommandResult result =
        RunShell(Tool("extract " + Quote(archive) + " " + Quote(temp.Path("out")) + " --passphrase '?\?\?'"));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.text.find("in zip item \"deflated.txt\"; it is encrypted, and the passphrase may be wrong"),
              std::string::npos)
        << result.text;
    // Only the ending is compared, since the decoder's own words before it may differ between the
    // deflated and the stored item.
    ExpectEveryItemFails(archive, "?\?\?", "; it is encrypted, and the passphrase may be wrong");
}

TEST(ArchiveTraditionalCipher, RightPassphraseExtractsAsOtherProgramsDo) {
    TempDir temp;
    std::string archive = MakeArchive(temp);
    CommandResult result =
        RunShell(Tool("extract " + Quote(archive) + " " + Quote(temp.Path("by_us")) + " --passphrase pass"));
    ASSERT_EQ(result.status, 0) << result.text;
    std::string difference;
    // Each program's name is also the ending of its output folder, "by_unzip" for "unzip", and the
    // comparison below rebuilds the path from it. Both must change together.
    const std::pair<const char*, std::string> others[] = {
        {"unzip", "unzip -q -P pass " + Quote(archive) + " -d " + Quote(temp.Path("by_unzip"))},
        {"7zz", "7zz x -ppass -o" + Quote(temp.Path("by_7zz")) + " " + Quote(archive)},
    };
    for (const auto& [program, command] : others) {
        // A program that is not installed is passed over; the Python comparison after the loop
        // still runs, as Python is needed to make the archive anyway.
        if (!HaveProgram(program))
            continue;
        CommandResult theirs = RunShell(command);
        ASSERT_EQ(theirs.status, 0) << theirs.text;
        EXPECT_TRUE(SameTrees(temp.Path("by_us"), temp.Path(std::string("by_") + program), difference))
            << program << ": " << difference;
    }
    // Python's zipfile deciphers the item independently and checks its CRC while reading, so equal
    // text confirms the content as well as the agreement.
    result = RunShell("cd " + Quote(temp.Path()) +
                      " && python3 -c \"import zipfile, sys; z = zipfile.ZipFile('crypt.zip'); "
                      "sys.stdout.write(z.read('deflated.txt', pwd=b'pass').decode())\"");
    ASSERT_EQ(result.status, 0) << result.text;
    EXPECT_EQ(result.text, ReadWholeFile(temp.Path("by_us/deflated.txt")));
}

// An item under a strong-encryption method, which this reader does not decipher, says so with a passphrase or without.
TEST(ArchiveStrongEncryption, ItemIsRefusedAsUnsupported) {
    TempDir temp;
    // The item is stored, method 0, so its compression method gives no reason to refuse it. The
    // extra field declares 8 bytes, the four 16-bit values after its size, and the second of them,
    // 0x660E, is the algorithm that the error text must repeat.
    temp.Write("make.py",
               "import struct, zlib\n"
               "plain = b'strong words ' * 100\n"
               "data = bytes(b ^ 0x5A for b in plain)  # stands in for ciphertext\n"
               "crc = zlib.crc32(plain)\n"
               "name = b'strong.txt'\n"
               "extra = struct.pack('<HHHHHH', 0x0017, 8, 2, 0x660E, 128, 1)\n"
               "flags = 1 | 0x40\n"
               "local = struct.pack('<IHHHHHIIIHH', 0x04034B50, 62, flags, 0, 0, 0x21, crc, len(data), len(plain), "
               "len(name), len(extra)) + name + extra + data\n"
               "cd = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 0x033E, 62, flags, 0, 0, 0x21, crc, len(data), "
               "len(plain), len(name), len(extra), 0, 0, 0, 0o100644 << 16, 0) + name + extra\n"
               "end = struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, 1, 1, len(cd), len(local), 0)\n"
               "open('strong.zip', 'wb').write(local + cd + end)\n");
    ASSERT_EQ(RunShell("cd " + Quote(temp.Path()) + " && python3 make.py").status, 0);
    // Each entry is appended to the command unquoted, hence the leading space; the empty one
    // leaves the option out. The whole output is compared, so a complaint about a missing
    // passphrase in place of the unsupported method would fail the first round.
    for (const char* passphrase : {"", " --passphrase pw"}) {
        CommandResult result =
            RunShell(Tool("extract " + Quote(temp.Path("strong.zip")) + " " + Quote(temp.Path("out")) + passphrase));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.text,
                  "zip item \"strong.txt\" is under strong encryption (algorithm 0x660e), which is not supported\n");
    }
}

}  // namespace
