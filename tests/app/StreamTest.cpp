/*
 * Checks the binary streams byte for byte: what the output stream writes, what the input stream
 * reads back, and what reads give when the data ends early. Most tests work in memory, comparing
 * with byte lists written by hand, so an error shared by writer and reader would still show. The
 * last test goes through real files in a temporary folder that it removes at its end.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "TempFolder.h"
#include "app/DataStream.h"

using Core::CDataInputStream;
using Core::CDataOutputStream;

namespace {

// Takes ints so that values above 0x7F need no cast in the lists; zero bytes are kept, as the
// string grows by count.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s.push_back(static_cast<char>(x));
    return s;
}

// Returns the stream it was given, so that a read can follow in the same expression; opening again
// replaces the earlier input.
CDataInputStream& In(CDataInputStream& in, const std::string& bytes) {
    in.OpenMemory(bytes);
    return in;
}

}  // namespace

TEST(StreamTest, VarintsEncodeAndReadBack) {
    const struct {
        uint32_t value;
        std::string bytes;
    } cases[] = {
        {0, Bytes({0x00})},
        {127, Bytes({0x7F})},
        {128, Bytes({0x80, 0x01})},
        {300, Bytes({0xAC, 0x02})},
        {4294967295u, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
    };
    // Seven bits a byte, lowest first, the top bit set while more follow: 300 leaves 44 in its low
    // seven bits, written 0x2C + 0x80 = 0xAC, then 300 >> 7 = 2.
    for (const auto& c : cases) {
        CDataOutputStream out;
        out.OpenMemory();
        out.WriteVarint(c.value);
        EXPECT_EQ(out.Bytes(), c.bytes) << c.value;
        CDataInputStream in;
        EXPECT_EQ(In(in, c.bytes).ReadVarint(), c.value);
        EXPECT_FALSE(in.Failed());
    }
}

TEST(StreamTest, VarintStopsAfterFiveBytes) {
    CDataInputStream in;
    In(in, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x2A}));
    EXPECT_EQ(in.ReadVarint(), 0xFFFFFFFFu);
    EXPECT_EQ(in.ReadUInt8(), 0x2A);  // the sixth byte is left for the next item
}

TEST(StreamTest, ItemEncodings) {
    CDataOutputStream out;
    out.OpenMemory();
    out.WriteString("");
    out.WriteString("abc");
    out.WriteWString(L"hi");
    out.WriteUInt32(76);
    out.WriteUInt16(0xBEEF);
    out.WriteInt32(-1);
    // String lengths are varints, counted in 16-bit units for wide strings; fixed-size integers go
    // low byte first.
    EXPECT_EQ(out.Bytes(), Bytes({0x00, 0x03, 'a', 'b', 'c',  0x02, 'h',  0,    'i',  0,
                                  0x4C, 0,    0,   0,   0xEF, 0xBE, 0xFF, 0xFF, 0xFF, 0xFF}));
    CDataInputStream in;
    In(in, out.Bytes());
    // Not empty at first, to show that reading an empty string clears the old text.
    std::string s = "x";
    in.ReadString(s);
    EXPECT_EQ(s, "");
    in.ReadString(s);
    EXPECT_EQ(s, "abc");
    std::wstring w;
    in.ReadWString(w);
    EXPECT_EQ(w, L"hi");
    EXPECT_EQ(in.ReadUInt32(), 76u);
    EXPECT_EQ(in.ReadUInt16(), 0xBEEF);
    EXPECT_EQ(in.ReadInt32(), -1);
    EXPECT_FALSE(in.Failed());
}

TEST(StreamTest, WideStringAboveBmpRoundTrips) {
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits give 0xD800 + 0x3D = 0xD83D, its lower
    // ten 0xDC00 + 0x200 = 0xDE00.
    const std::wstring text = L"a\U0001F600\u00E9";
    CDataOutputStream out;
    out.OpenMemory();
    out.WriteWString(text);
    // Four 16-bit units: 'a', a surrogate pair, U+00E9.
    EXPECT_EQ(out.Bytes(), Bytes({0x04, 'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 0xE9, 0x00}));
    CDataInputStream in;
    std::wstring back;
    In(in, out.Bytes()).ReadWString(back);
    EXPECT_EQ(back, text);
}

TEST(StreamTest, ReadsPastTheEndGiveZerosAndEmptyStrings) {
    CDataInputStream in;
    In(in, "");
    EXPECT_EQ(in.ReadUInt32(), 0u);
    std::string s = "old";
    in.ReadString(s);
    EXPECT_EQ(s, "");

    In(in, Bytes({0x34, 0x12}));
    EXPECT_EQ(in.ReadUInt32(), 0x1234u);  // the two bytes there form the low half
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(in.ReadVarint(), 0u);
    std::wstring w = L"old";
    in.ReadWString(w);
    EXPECT_EQ(w, L"");
}

TEST(StreamTest, LengthsBeyondTheEndAreCutToTheBytesThere) {
    CDataInputStream in;
    std::string s;
    // The length says 4294967295, but two bytes follow: they are returned and the stream is marked
    // failed.
    In(in, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a', 'b'})).ReadString(s);
    EXPECT_EQ(s, "ab");
    EXPECT_TRUE(in.Failed());

    std::wstring w;
    // Three bytes follow the length, one whole unit and a half; the odd last byte gives no
    // character.
    In(in, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a', 0, 'b'})).ReadWString(w);
    EXPECT_EQ(w, L"a");
    EXPECT_TRUE(in.Failed());

    // Starts at 7 to show that a refused count is set to 0. The second count fits exactly: 2 x 2 =
    // 4 bytes left.
    uint32_t count = 7;
    EXPECT_FALSE(In(in, Bytes({3, 0, 0, 0, 1, 2, 3, 4, 5})).ReadCount(count, 2));  // 3 x 2 > 5
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(In(in, Bytes({2, 0, 0, 0, 1, 2, 3, 4})).ReadCount(count, 2));
    EXPECT_EQ(count, 2u);
}

TEST(StreamTest, SkipCountsTheReadThatMeetsTheEnd) {
    CDataInputStream in;
    In(in, "abc");
    EXPECT_EQ(in.Skip(0), 0u);
    // Three bytes and the read that finds the end make 4; once the end has been met, the next skip
    // counts nothing.
    EXPECT_EQ(in.Skip(5), 4u);
    EXPECT_EQ(in.Skip(5), 0u);
    In(in, "abcdef");
    EXPECT_EQ(in.Skip(2), 2u);
    EXPECT_EQ(in.ReadUInt8(), 'c');
}

TEST(StreamTest, Files) {
    const std::string dir = TestPaths::MakeTempFolder("stream").string();
    const std::string path = dir + "/data.bin";
    {
        CDataInputStream in;
        EXPECT_FALSE(in.Open(path));
        EXPECT_TRUE(in.Failed());
    }
    // Twelve bytes, longer than the six written next, so leftovers of the old file would show in
    // Remaining.
    std::ofstream(path, std::ios::binary) << "old contents";
    {
        auto out = Core::MakeDataOutputStream();
        ASSERT_TRUE(out->Open(std::wstring(path.begin(), path.end())));
        out->WriteUInt32(76);
        EXPECT_EQ(out->Pad(2), 2u);
    }  // released: written
    {
        auto in = Core::MakeDataInputStream();
        ASSERT_TRUE(in->Open(path));
        EXPECT_EQ(in->Remaining(), 6u);  // the old contents were replaced
        EXPECT_EQ(in->ReadUInt32(), 76u);
    }
    CDataOutputStream bad;
    // Opening for writing does not create a missing folder; it fails and marks the stream.
    EXPECT_FALSE(bad.Open(dir + "/missing/data.bin"));
    EXPECT_TRUE(bad.Failed());
    std::filesystem::remove_all(dir);
}
