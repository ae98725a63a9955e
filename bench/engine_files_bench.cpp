// Hostile engine resources, loaded the way the engine loads them: a FIFO named as a PVR texture,
// as a tile map and as the tileset a map names, /dev/zero as a gzipped texture, a texture cut in
// its header, gzip bombs of a gibibyte (zeros only, or behind a small and a large PVR header),
// a tile map just under its size cap holding one long comment, a small map naming one large
// tileset file 64 times, a run-length TGA claiming 10000 x 10000 pixels of 32 bits whose
// packets cannot fill them, the same filled as a tile map (far more tiles than a map holds), and
// a 16-bit RGBA PNG of zeros 65535 pixels wide, larger than any texture, from the texture cache.
// Each case runs in a child
// process of its own, so that its time and peak resident size are its own and a load that
// hangs is ended after a few seconds and reported as such; the first line is a valid 2 x 2
// texture, the floor of the child's peak (GL driver included).
//
//   engine_files_bench [--runs N] [--case NAME]
//
// The files are written into a temporary folder of the bench's own.

#include "../tests/engine/content/tilemap/TGAFixtures.h"
#include "CaseOptions.h"
#include "Median.h"
#include "TemporaryFolder.h"
#include "ZeroPng.h"

#include "content/tilemap/LMTMXMapInfo.h"
#include "content/tilemap/LMTileMapAtlas.h"
#include "content/tilemap/lmTGA.h"
#include "gl/GLContext.h"
#include "textures/LMTextureCache.h"
#include "textures/LMTexturePVR.h"

#include "NamedException.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr unsigned kHangSeconds = 5;

using Bytes = std::vector<unsigned char>;

// A PVR version 2 header of RGBA8888 pixels stating `dataLength` bytes of them.
Bytes pvrHeader(uint32_t width, uint32_t height, uint32_t dataLength)
{
    const uint32_t fields[13] = {52, height, width, 0, 0x12, dataLength, 32, 0, 0, 0, 0xFF, 0, 1};
    Bytes bytes(52);
    for (int i = 0; i < 13; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[static_cast<size_t>(4 * i + b)] = static_cast<unsigned char>(fields[i] >> (8 * b));
    std::memcpy(bytes.data() + 44, "PVR!", 4);
    return bytes;
}

// `start` and then `zeros` zero bytes as a gzip file, compressed as it is written.
void writeGZip(const std::string& path, const Bytes& start, size_t zeros)
{
    gzFile file = gzopen(path.c_str(), "wb1");
    if (!file)
        std::abort();
    gzwrite(file, start.data(), static_cast<unsigned>(start.size()));
    const Bytes block(size_t{1} << 20, 0);
    for (size_t written = 0; written < zeros; written += block.size())
        gzwrite(file, block.data(), static_cast<unsigned>(std::min(block.size(), zeros - written)));
    gzclose(file);
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A tileset file of `length` bytes, nearly all of them its name, and a map naming it 64 times.
void writeMapNamingOneTileset(const std::string& mapPath, const std::string& tilesetPath, size_t length)
{
    const std::string open = R"(<tileset name=")", close = R"(" tilewidth="32" tileheight="32"/>)";
    writeFile(tilesetPath, open + std::string(length - open.size() - close.size(), 'n') + close);
    std::string map = R"(<map width="2" height="2" tilewidth="32" tileheight="32">)";
    for (int i = 0; i < 64; ++i)
        map += R"(<tileset firstgid=")" + std::to_string(1 + 100 * i) + R"(" source="big.tsx"/>)";
    writeFile(mapPath, map + "</map>");
}

// A run-length TGA whose header claims 10000 x 10000 pixels of 32 bits, followed by as many
// packets as could fill them at 128 pixels each, each a run of `packetHeader` - 127 pixels.
void writeRunLengthTGA(const std::string& path, uint8_t packetHeader)
{
    const int16_t side = 10000;
    tga::Bytes packets;
    for (size_t i = 0; i < size_t{side} * side / 128; ++i)
        packets.insert(packets.end(), {packetHeader, 1, 2, 3, 4});
    const tga::Bytes bytes = tga::file({.type = 10, .width = side, .height = side, .depth = 32}, packets);
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

struct Case {
    const char* name;
    std::function<void()> load;
};

struct Sample {
    double milliseconds = 0;
    long peakKilobytes = 0;
    bool hung = false;
};

// Runs the load in a child that an alarm ends: the load's own time (the context is made
// first), and the child's peak from the kernel's count.
Sample runInChild(const Case& c)
{
    int times[2];
    if (pipe(times) != 0)
        std::abort();
    const pid_t child = fork();
    if (child == 0) {
        close(times[0]);
        LMRef<GLContext> context = GLContext::create();
        if (!context || !context->makeCurrent())
            std::_Exit(2);
        alarm(kHangSeconds);
        const auto start = std::chrono::steady_clock::now();
        c.load();
        const double milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        (void)!write(times[1], &milliseconds, sizeof milliseconds);
        std::_Exit(0);
    }
    close(times[1]);
    Sample sample;
    const bool timed = read(times[0], &sample.milliseconds, sizeof sample.milliseconds) == sizeof sample.milliseconds;
    close(times[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    sample.peakKilobytes = usage.ru_maxrss;
    sample.hung = !timed && WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    return sample;
}

} // namespace

int main(int argc, char** argv)
{
    const CaseOptions options = parseCaseOptions(argc, argv, 3);
    const std::string folder = scratchFolderOrExit("engine_files_bench").string();
    const auto path = [&](const char* name) { return folder + "/" + name; };

    Bytes valid = pvrHeader(2, 2, 16);
    valid.resize(valid.size() + 16, 0x7F);
    writeGZip(path("valid.pvr.gz"), valid, 0);
    mkfifo(path("fifo.pvr.gz").c_str(), 0600);
    mkfifo(path("fifo.tmx").c_str(), 0600);
    mkfifo(path("t.tsx").c_str(), 0600);
    std::filesystem::create_symlink("/dev/zero", path("zero.pvr.gz"));
    writeFile(path("cut.pvr"), std::string(30, 'P'));
    const size_t gibibyte = size_t{1} << 30;
    writeGZip(path("bomb.pvr.gz"), {}, gibibyte);
    writeGZip(path("bomb-small-header.pvr.gz"), pvrHeader(2, 2, 16), gibibyte);
    writeGZip(path("bomb-4096-header.pvr.gz"), pvrHeader(4096, 4096, 4096 * 4096 * 4), gibibyte);
    writeFile(path("tileset-fifo.tmx"), R"(<map width="2" height="2"><tileset firstgid="1" source="t.tsx"/></map>)");
    const std::string open = R"(<map width="2" height="2"><!--)", close = "--></map>";
    writeFile(path("long-comment.tmx"), open + std::string(kLMTMXMaxFileLength - open.size() - close.size(), ' ') + close);
    writeMapNamingOneTileset(path("one-tileset-64-times.tmx"), path("big.tsx"), 16'600'000);
    writeRunLengthTGA(path("short-packets.tga"), 0x80);
    writeRunLengthTGA(path("filled.tga"), 0xFF);
    if (!zero_png::write(path("deep.png"), 65535, 1525, 16, 6, 4))
        return 1;

    const auto texture = [&](const char* name) { return [=] { (void)LMTexturePVR::pvrTextureWithContentsOfFile(path(name)); }; };
    const auto map = [&](const char* name) { return [=] { (void)LMTMXMapInfo::formatWithTMXFile(path(name)); }; };
    const Case cases[] = {
        {"valid 2x2 texture (floor)", texture("valid.pvr.gz")},
        {"FIFO named .pvr.gz", texture("fifo.pvr.gz")},
        {"/dev/zero named .pvr.gz", texture("zero.pvr.gz")},
        {"texture cut in its header", texture("cut.pvr")},
        {"1 GiB of zeros, gzipped", texture("bomb.pvr.gz")},
        {"1 GiB of zeros after a 2x2 header", texture("bomb-small-header.pvr.gz")},
        {"1 GiB of zeros after a 4096x4096 header", texture("bomb-4096-header.pvr.gz")},
        {"FIFO named .tmx", map("fifo.tmx")},
        {"map naming a FIFO tileset", map("tileset-fifo.tmx")},
        {"16 MiB map of one comment", map("long-comment.tmx")},
        {"map naming a 16.6 MB tileset 64 times", map("one-tileset-64-times.tmx")},
        {"RLE TGA of 10000x10000 short packets", [=] { (void)lmTGALoad(path("short-packets.tga")); }},
        {"RLE TGA map of 10000x10000 tiles", [=] {
             try {
                 (void)LMTileMapAtlas::tileMapAtlasWithTileFile(path("valid.pvr.gz"), path("filled.tga"), 32, 32);
             } catch (const NamedException&) {  // the refusal
             }
         }},
        {"65535x1525 16-bit PNG as a texture",
         [=] { (void)LMTextureCache::sharedTextureCache()->addImage(path("deep.png")); }},
    };
    std::printf("%-42s %12s %14s\n", "case", "median ms", "peak KiB");
    for (const Case& c : cases) {
        if (options.skips(c.name))
            continue;
        std::vector<double> times;
        long peak = 0;
        bool hung = false;
        for (int run = 0; run < options.runs && !hung; ++run) {
            const Sample sample = runInChild(c);
            times.push_back(sample.milliseconds);
            peak = std::max(peak, sample.peakKilobytes);
            hung = sample.hung;
        }
        if (hung)
            std::printf("%-42s %12s %14ld\n", c.name, "hangs", peak);
        else
            std::printf("%-42s %12.1f %14ld\n", c.name, median(times), peak);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
