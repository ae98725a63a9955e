#include "files/ZipUtils.h"

#include "CompressionFixtures.h"
#include "TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// Owns a malloc'd output buffer. It starts as garbage, so a failure must set it to null.
struct Output {
    inline static unsigned char unset;
    unsigned char* data = &unset;
    ~Output()
    {
        if (data != &unset)
            std::free(data);
    }
    Bytes bytes(size_t length) const { return Bytes(data, data + length); }
};

size_t inflate(const Bytes& in, Output& out, size_t hint = kLMDefaultInflateHint)
{
    return lmInflateMemoryWithHint(in.data(), in.size(), &out.data, hint);
}

TEST(InflateMemory, GrowsTheBufferForZlibAndGzipData)
{
    const Bytes payload = patternBytes(1 << 20);
    for (const Bytes& stream : {zlibBytes(payload), gzipBytes(payload)}) {
        Output out;
        ASSERT_EQ(lmInflateMemory(stream.data(), stream.size(), &out.data), payload.size());
        EXPECT_EQ(out.bytes(payload.size()), payload);
    }
}

TEST(InflateMemory, AnyHintWorksIncludingZero)
{
    const Bytes payload = patternBytes(5000);
    const Bytes stream = zlibBytes(payload);
    for (size_t hint : {size_t{0}, size_t{1}, size_t{4999}, size_t{5000}, size_t{1} << 40}) {
        Output out;
        ASSERT_EQ(inflate(stream, out, hint), payload.size()) << "hint " << hint;
        EXPECT_EQ(out.bytes(payload.size()), payload);
    }
}

TEST(InflateMemory, EmptyPayload)
{
    Output out;
    EXPECT_EQ(inflate(zlibBytes({}), out), 0u);
}

TEST(InflateMemory, BadDataAnswersZeroAndNull)
{
    const Bytes stream = zlibBytes(patternBytes(300000));
    Bytes corrupt = stream;
    corrupt[corrupt.size() / 2] ^= 0xFF;
    corrupt[corrupt.size() / 2 + 1] ^= 0x55;
    Bytes notCompressed = patternBytes(1000);
    // Cut short: inflate runs out of input before the end of the stream.
    Bytes truncated(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(stream.size() / 2));
    Bytes noTrailer(stream.begin(), stream.end() - 2);

    for (const Bytes& in : {corrupt, notCompressed, truncated, noTrailer, Bytes{}}) {
        Output out;
        EXPECT_EQ(inflate(in, out, 16), 0u);
        EXPECT_EQ(out.data, nullptr);
    }
}

// One stream is inflated, as a tile layer's data holds: a gzip member or zlib stream that
// follows it is ignored.
TEST(InflateMemory, StopsAtTheEndOfTheFirstStream)
{
    const Bytes first = patternBytes(5000), second = {1, 2, 3};
    for (const auto& compress : {&zlibBytes, &gzipBytes}) {
        Output out;
        ASSERT_EQ(inflate(joined({compress(first), compress(second)}), out), first.size());
        EXPECT_EQ(out.bytes(first.size()), first);
    }
}

// Lowers the inflate cap while alive, so that tests reach it quickly.
class InflateCap {
public:
    explicit InflateCap(size_t length) { lmSetMaxInflatedLength(length); }
    ~InflateCap() { lmSetMaxInflatedLength(0); }
};

TEST(InflateMemory, OutputBeyondTheCapIsRefused)
{
    EXPECT_EQ(lmMaxInflatedLength(), size_t{128} << 20);
    constexpr size_t kCap = 3 << 20;
    InflateCap cap(kCap);
    const Bytes atCap = zlibZeros(kCap);
    Output fits;
    EXPECT_EQ(inflate(atCap, fits), kCap);

    const Bytes bomb = zlibZeros(kCap + 1);
    Output refused;
    EXPECT_EQ(inflate(bomb, refused), 0u);
    EXPECT_EQ(refused.data, nullptr);
}

// A caller that knows the size caps the output there: one byte more is refused.
TEST(InflateMemory, CallersCapRefusesOutputBeyondIt)
{
    const struct {
        size_t payload;
        size_t cap;
        size_t expected;
    } cases[] = {{16, 16, 16}, {17, 16, 0}, {15, 16, 15}, {0, 0, 0}, {1, 0, 0}, {5000, 4999, 0}, {5000, 5000, 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.payload << " bytes, cap " << c.cap);
        const Bytes payload = patternBytes(c.payload);
        const Bytes stream = zlibBytes(payload);
        Output out;
        ASSERT_EQ(lmInflateMemoryWithHint(stream.data(), stream.size(), &out.data, c.cap, c.cap), c.expected);
        EXPECT_EQ(out.data == nullptr, c.payload > c.cap);
        if (c.expected > 0) {
            EXPECT_EQ(out.bytes(c.expected), payload);
        }
    }
}

class CompressedFiles : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(CompressedFiles, GZipFileOfManyScratchBuffers)
{
    // 600 KiB: more than the counting pass's scratch buffer holds at once.
    const Bytes payload = patternBytes(600 * 1024);
    std::string path = dir.write("big.gz", gzipBytes(payload));
    Output out;
    ASSERT_EQ(lmInflateGZipFile(path.c_str(), &out.data), static_cast<int64_t>(payload.size()));
    EXPECT_EQ(out.bytes(payload.size()), payload);
}

TEST_F(CompressedFiles, GZipFileFailures)
{
    const Bytes stream = gzipBytes(patternBytes(100000));
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"truncated.gz", firstHalf(stream)},
        {"no-trailer.gz", Bytes(stream.begin(), stream.end() - 4)},
    };
    for (const Case& c : cases) {
        Output out;
        std::string reason;
        EXPECT_EQ(lmInflateGZipFile(dir.write(c.name, c.bytes).c_str(), &out.data, &reason), -1) << c.name;
        EXPECT_EQ(out.data, nullptr);
        EXPECT_EQ(reason, "its compressed data is corrupt or cut short");
    }
    Output missing;
    EXPECT_EQ(lmInflateGZipFile((dir.path() / "missing.gz").c_str(), &missing.data), -1);
    EXPECT_EQ(missing.data, nullptr);
}

TEST_F(CompressedFiles, LMZFileHeaderRules)
{
    const Bytes payload = patternBytes(70000);
    struct Case {
        const char* name;
        LMZHeaderFields fields;
        bool accepted;
        Bytes following{};
    } cases[] = {
        {"version 0", {.version = 0}, true},
        {"version 2", {.version = 2}, true},
        {"version 3", {.version = 3}, false},
        {"compression 1", {.compression = 1}, false},
        {"bad magic", {.magic = "LMZ?"}, false},
        {"stated length too short", {.length = 69999}, false},
        {"stated length too long", {.length = 70001}, false},
        {"stated length beyond the cap", {.length = int64_t{kLMMaxInflatedLength} + 1}, false},
        // One zlib stream is the payload: a gzip member after it is not read on, whatever length is stated.
        {"followed by a gzip member", {}, true, gzipBytes({1, 2, 3})},
        {"stated length with a gzip member after", {.length = 70003}, false, gzipBytes({1, 2, 3})},
    };
    for (const Case& c : cases) {
        Output out;
        const Bytes file = joined({lmzFile(payload, c.fields), c.following});
        int64_t length = lmInflateLMZFile(dir.write("t.lmz", file).c_str(), &out.data);
        if (c.accepted) {
            ASSERT_EQ(length, static_cast<int64_t>(payload.size())) << c.name;
            EXPECT_EQ(out.bytes(payload.size()), payload) << c.name;
        } else {
            EXPECT_EQ(length, -1) << c.name;
            EXPECT_EQ(out.data, nullptr) << c.name;
        }
    }
}

TEST_F(CompressedFiles, LMZFileShorterThanItsHeaderOrCut)
{
    Bytes file = lmzFile(patternBytes(5000));
    for (size_t length : {size_t{0}, size_t{15}, size_t{16}, file.size() - 3}) {
        Output out;
        Bytes cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(length));
        EXPECT_EQ(lmInflateLMZFile(dir.write("cut.lmz", cut).c_str(), &out.data), -1) << length;
        EXPECT_EQ(out.data, nullptr);
    }
}

// A file whose first byte states how long the whole is, as a PVR header does.
const LMInflatedLengthFromStart kFirstByteIsTheLength{1, [](const unsigned char* start, std::string& reason) {
    reason = "its first byte is 0";
    return size_t{start[0]};
}};

// As much as the start states is read and the rest ignored, from a gzip, plain or LMZ! file
// alike; less is left for the content's reader to judge.
TEST_F(CompressedFiles, TheStartOfTheDataStatesHowMuchIsRead)
{
    const struct {
        Bytes payload;
        int64_t expected;
        const char* reason;
    } cases[] = {
        {{5, 1, 2, 3, 4}, 5, ""},
        {{4, 1, 2, 3, 4}, 4, ""},
        {{9, 1, 2}, 3, ""},
        {{0, 1}, -1, "its first byte is 0"},
        {{}, -1, "it ends within its header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload.size());
        const Bytes expected(c.payload.begin(), c.payload.begin() + std::max<int64_t>(c.expected, 0));
        const struct {
            const char* format;
            std::string path;
            decltype(&lmInflateGZipFile) read;
        } files[] = {
            {"gzip", dir.write("t.gz", gzipBytes(c.payload)), &lmInflateGZipFile},
            {"plain", dir.write("t.bin", c.payload), &lmInflateGZipFile},
            {"LMZ!", dir.write("t.lmz", lmzFile(c.payload)), &lmInflateLMZFile},
        };
        for (const auto& file : files) {
            SCOPED_TRACE(file.format);
            Output out;
            std::string reason;
            ASSERT_EQ(file.read(file.path.c_str(), &out.data, &reason, kFirstByteIsTheLength), c.expected);
            EXPECT_EQ(reason, c.reason);
            if (c.expected >= 0) {
                EXPECT_EQ(out.bytes(expected.size()), expected);
            }
        }
    }
}

// Where the start states no less than the LMZ! header, the header rules: the payload must
// inflate to exactly the length it states.
TEST(LMZData, TheHeaderRulesWhereTheStartStatesNoLess)
{
    const Bytes payload = {3, 1, 2, 7, 7};
    const struct {
        int64_t statedLength;
        int64_t expected;
        const char* reason;
    } cases[] = {
        {5, 3, ""},
        {3, -1, "it inflates to more than 3 bytes"},
        {2, -1, "it inflates to more than 2 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statedLength);
        const Bytes file = lmzFile(payload, {.length = c.statedLength});
        Output out;
        std::string reason;
        ASSERT_EQ(lmInflateLMZData(file.data(), file.size(), &out.data, &reason, kFirstByteIsTheLength), c.expected);
        EXPECT_EQ(reason, c.reason);
    }
}

// A file is held to the cap whether it holds gzip data or not: exactly the cap is taken, one
// byte more refused.
TEST_F(CompressedFiles, AFileIsHeldToTheCapGZipOrNot)
{
    constexpr size_t kCap = 64;
    InflateCap cap(kCap);
    const struct {
        size_t length;
        bool gzip;
        int64_t expected;
        const char* reason;
    } cases[] = {
        {kCap, false, kCap, ""},
        {kCap + 1, false, -1, "it holds more than 64 bytes"},
        {kCap, true, kCap, ""},
        {kCap + 1, true, -1, "it inflates to more than 64 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << (c.gzip ? " bytes of gzip" : " plain bytes"));
        const Bytes payload = patternBytes(c.length);
        Output out;
        std::string reason;
        ASSERT_EQ(lmInflateGZipFile(dir.write("t", c.gzip ? gzipBytes(payload) : payload).c_str(), &out.data, &reason),
                  c.expected);
        EXPECT_EQ(reason, c.reason);
        if (c.expected >= 0) {
            EXPECT_EQ(out.bytes(c.length), payload);
        }
    }
}

// What follows the length the start states is never inflated: a stream cut short or corrupt
// there is read as a whole one is.
TEST_F(CompressedFiles, NothingPastTheStatedLengthIsInflated)
{
    const Bytes payload = patternBytes(100000);
    Bytes content = payload;
    content[0] = 200;
    const Bytes stream = gzipBytes(content);
    Bytes corrupt = stream;
    corrupt[corrupt.size() / 2] ^= 0xFF;
    for (const Bytes& gzip : {firstHalf(stream), corrupt}) {
        Output out;
        ASSERT_EQ(lmInflateGZipFile(dir.write("t.gz", gzip).c_str(), &out.data, nullptr, kFirstByteIsTheLength), 200);
        EXPECT_EQ(out.bytes(200), Bytes(content.begin(), content.begin() + 200));
    }
}

// Members that follow one another are one file, as zlib's own reader has it; what follows the last
// member is ignored, and a member cut short is a corrupt file.
TEST_F(CompressedFiles, GZipMembersAreInflatedInTurn)
{
    const Bytes first = patternBytes(70000), second = {1, 2, 3};
    const Bytes both = joined({first, second});
    const Bytes secondMember = gzipBytes(second);
    const struct {
        const char* name;
        Bytes file;
        int64_t expected;
    } cases[] = {
        {"two members", joined({gzipBytes(first), secondMember}), static_cast<int64_t>(both.size())},
        {"then garbage", joined({gzipBytes(first), Bytes{'x', 'y', 'z'}}), static_cast<int64_t>(first.size())},
        {"second cut short", joined({gzipBytes(first), Bytes(secondMember.begin(), secondMember.end() - 4)}), -1},
    };
    for (const auto& c : cases) {
        Output out;
        ASSERT_EQ(lmInflateGZipFile(dir.write("t.gz", c.file).c_str(), &out.data), c.expected) << c.name;
        if (c.expected >= 0) {
            EXPECT_EQ(out.bytes(static_cast<size_t>(c.expected)), Bytes(both.begin(), both.begin() + c.expected)) << c.name;
        }
    }
}

TEST_F(CompressedFiles, AFIFOIsRefusedAtOnce)
{
    const std::string fifo = (dir.path() / "fifo.gz").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (auto* read : {&lmInflateGZipFile, &lmInflateLMZFile}) {
        Output out;
        std::string reason;
        ASSERT_RETURNS_WITHIN(kHangLimit.count(), (void)read(fifo.c_str(), &out.data, nullptr, {}));
        EXPECT_EQ(read(fifo.c_str(), &out.data, &reason, {}), -1);
        EXPECT_EQ(reason, "not a regular file");
    }
}

TEST(CompressedFileArguments, NullOutParameterIsAnAssertion)
{
    EXPECT_LM_ASSERT(lmInflateGZipFile("x.gz", nullptr), "lmInflateGZipFile: invalid 'out' parameter");
    EXPECT_LM_ASSERT(lmInflateLMZFile("x.lmz", nullptr), "lmInflateLMZFile: invalid 'out' parameter");
}

} // namespace
