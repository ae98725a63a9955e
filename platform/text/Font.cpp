#include "FontFace.h"

#include "foundation/FileSystem.h"
#include "foundation/StringPieces.h"

#include "Log.h"

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace {

// The names programs ask for, mapped onto the DejaVu fonts the setup script installs.
struct Alias {
    const char* name;  // lower case
    const char* family;
    const char* style;
};

constexpr Alias kAliases[] = {
    {"marker felt", "DejaVu Sans", "Book"},
    {"markerfelt-thin", "DejaVu Sans", "Book"},
    {"markerfelt-wide", "DejaVu Sans", "Bold"},
    {"helvetica", "DejaVu Sans", "Book"},
    {"helvetica-bold", "DejaVu Sans", "Bold"},
    {"helvetica neue", "DejaVu Sans", "Book"},
    {"helveticaneue", "DejaVu Sans", "Book"},
    {"helveticaneue-bold", "DejaVu Sans", "Bold"},
    {"arial", "DejaVu Sans", "Book"},
    {"arialmt", "DejaVu Sans", "Book"},
    {"arial-boldmt", "DejaVu Sans", "Bold"},
    {"verdana", "DejaVu Sans", "Book"},
    {"times new roman", "DejaVu Serif", "Book"},
    {"timesnewromanpsmt", "DejaVu Serif", "Book"},
    {"georgia", "DejaVu Serif", "Book"},
    {"courier", "DejaVu Sans Mono", "Book"},
    {"courier new", "DejaVu Sans Mono", "Book"},
    {"courier-bold", "DejaVu Sans Mono", "Bold"},
};

struct FontFile {
    std::string path;
    int index = 0;
};

struct TextEngine {
    LMMutex mutex;
    FT_Library library LM_GUARDED_BY(mutex) = nullptr;
    bool fontconfigReady LM_GUARDED_BY(mutex) = false;
    std::map<std::string, FontFile> resolved LM_GUARDED_BY(mutex);  // by lower-case name; empty path = unknown
    // Faces shared by the fonts of one file and size: opening a face parses the font file, and
    // a screen's labels ask for the same few fonts again and again.
    std::map<std::tuple<std::string, int, FT_F26Dot6>, std::weak_ptr<Font::Face>> openFaces LM_GUARDED_BY(mutex);
};

// Never destroyed: fonts held in static caches may be released after static destruction.
TextEngine& engine()
{
    static TextEngine* instance = new TextEngine;
    return *instance;
}

bool sameName(const FcChar8* value, const std::string& name)
{
    return value && asciiLowerCase(reinterpret_cast<const char*>(value)) == asciiLowerCase(name);
}

FontFile fileOf(FcPattern* match)
{
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch)
        return {};
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    return {reinterpret_cast<const char*>(file), index};
}

// The best match for a family (and style); accepted only when the family really is that one,
// since fontconfig otherwise answers some fallback face.
FontFile matchFamily(const std::string& family, const char* style)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (style)
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FontFile found;
    FcChar8* value = nullptr;
    for (int i = 0; match && FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        if (sameName(value, family)) {
            found = fileOf(match);
            break;
        }
    }
    if (match)
        FcPatternDestroy(match);
    return found;
}

FontFile matchPostScriptName(const std::string& name)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FontFile found;
    FcChar8* value = nullptr;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        if (FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &value) == FcResultMatch
            && sameName(value, name)) {
            found = fileOf(fonts->fonts[i]);
            break;
        }
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

FontFile resolve(TextEngine& text, const std::string& name) LM_REQUIRES(text.mutex)
{
    const std::string key = asciiLowerCase(name);
    if (auto known = text.resolved.find(key); known != text.resolved.end())
        return known->second;
    if (!text.fontconfigReady)
        text.fontconfigReady = FcInit();
    FontFile file;
    if (text.fontconfigReady) {
        const auto alias = std::find_if(std::begin(kAliases), std::end(kAliases),
                                        [&](const Alias& a) { return key == a.name; });
        if (alias != std::end(kAliases))
            file = matchFamily(alias->family, alias->style);
        else if (file = matchFamily(name, nullptr); file.path.empty())
            file = matchPostScriptName(name);
    }
    text.resolved[key] = file;
    return file;
}

// The largest font files, collections of CJK faces, hold some 20-60 MB; FreeType reads only the
// tables it needs, but a file past this is no font.
constexpr off_t kMaxFontFileBytes = off_t(256) << 20;

// FreeType's read call; a `count` of 0 asks whether `offset` lies in the file.
unsigned long readFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    unsigned long done = 0;
    while (done < count) {
        const ssize_t got = ::pread(int(stream->descriptor.value), buffer + done, count - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

void closeFontFile(FT_Stream stream)
{
    ::close(int(stream->descriptor.value));
}

// Opens the face through the checked opener, so that a path naming a FIFO or a device is refused
// at once instead of waited on; FreeType then reads the bytes it needs from the descriptor.
bool openFace(FT_Library library, const FontFile& file, Font::Face& face, std::string& reason)
{
    const int fd = openFileForReading(file.path, &reason);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size > kMaxFontFileBytes) {
        reason = info.st_size > kMaxFontFileBytes ? "larger than " + std::to_string(kMaxFontFileBytes) + " bytes"
                                                  : std::string(std::strerror(errno));
        ::close(fd);
        return false;
    }
    face.file.descriptor.value = fd;
    face.file.size = static_cast<unsigned long>(info.st_size);
    face.file.read = readFontFile;
    face.file.close = closeFontFile;  // by FreeType, also when the face cannot be opened
    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = &face.file;
    if (FT_Open_Face(library, &arguments, file.index, &face.face) != 0) {
        face.face = nullptr;
        reason = "not a font FreeType reads";
        return false;
    }
    return true;
}

// The face of the file at the size, opened (logged on failure) unless a font still holds it.
std::shared_ptr<Font::Face> shareFace(TextEngine& text, const FontFile& file, FT_F26Dot6 size) LM_REQUIRES(text.mutex)
{
    std::weak_ptr<Font::Face>& shared = text.openFaces[{file.path, file.index, size}];
    if (std::shared_ptr<Font::Face> face = shared.lock())
        return face;
    auto face = std::make_shared<Font::Face>();
    if (std::string reason; !openFace(text.library, file, *face, reason)) {
        lmLog("Font: cannot open %s: %s", lmLoggablePath(file.path).c_str(), reason.c_str());
        return nullptr;
    }
    if (FT_Set_Char_Size(face->face, 0, size, 72, 72) != 0) {
        lmLog("Font: %s has no size %g", lmLoggablePath(file.path).c_str(), size / 64.0);
        return nullptr;
    }
    shared = face;
    return face;
}

} // namespace

LMMutex& textLock() { return engine().mutex; }

Font::Face::~Face()
{
    if (face)
        FT_Done_Face(face);
}

const Font::Face::Glyph& Font::Face::glyph(char32_t codepoint)
{
    auto [entry, inserted] = glyphs.try_emplace(codepoint);
    if (inserted) {
        entry->second.index = FT_Get_Char_Index(face, codepoint);
        if (FT_Load_Glyph(face, entry->second.index, FT_LOAD_DEFAULT) == 0)
            entry->second.advance = face->glyph->advance.x;
    }
    return entry->second;
}

FT_Pos Font::Face::kerning(FT_UInt left, FT_UInt right) const
{
    FT_Vector delta{0, 0};
    if (!FT_HAS_KERNING(face) || left == 0 || right == 0)
        return 0;
    FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta);
    return delta.x;
}

LMRef<Font> Font::fontWithName(const std::string& name, double pointSize)
{
    return lmInit(new Font, [&](Font& font) { return font.initWithName(name, pointSize); });
}

Font::~Font()
{
    LMLockGuard lock(textLock());
    face_.reset();
}

bool Font::initWithName(const std::string& name, double pointSize)
{
    if (!(pointSize > 0) || pointSize > 10000 || name.empty())
        return false;
    TextEngine& text = engine();
    LMLockGuard lock(text.mutex);
    const FontFile file = resolve(text, name);
    if (file.path.empty())
        return false;
    if (!text.library && FT_Init_FreeType(&text.library) != 0) {
        lmLog("Font: FreeType could not start");
        text.library = nullptr;
        return false;
    }
    std::shared_ptr<Face> face = shareFace(text, file, FT_F26Dot6(std::lround(pointSize * 64)));
    if (!face)
        return false;
    name_ = name;
    pointSize_ = pointSize;
    path_ = file.path;
    face_ = std::move(face);
    return true;
}

double Font::ascender() const { return face_->face->size->metrics.ascender / 64.0; }
double Font::descender() const { return -face_->face->size->metrics.descender / 64.0; }
double Font::lineHeight() const { return face_->face->size->metrics.height / 64.0; }

std::string Font::description() const
{
    return lmFormat("<Font = %p | %s %g>", static_cast<const void*>(this), name_.c_str(), pointSize_);
}
