#pragma once
// A system font of one size, found by name through fontconfig and rendered with FreeType.
//
// The names that programs ask for ("Marker Felt", "Helvetica", "Arial", ...) are looked up in a
// small alias table that maps them onto the DejaVu fonts this system installs; any other name
// must be the family name (or PostScript name) of an installed font. Unknown names answer null,
// never a fallback face, so callers can try another renderer.
//
// Thread-safe: fonts may be made, measured and drawn on any thread.

#include "LMObject.h"

#include <memory>
#include <string>

class Font : public LMObject {
public:
    // Null for an unknown name or a size that is not above zero (sizes are in points; one point
    // is one pixel).
    static LMRef<Font> fontWithName(const std::string& name, double pointSize);

    const std::string& fontName() const { return name_; }
    double pointSize() const { return pointSize_; }
    // The font file the name resolved to.
    const std::string& filePath() const { return path_; }

    // Vertical metrics in pixels: distance from the top of a line to its baseline, the depth
    // below the baseline (positive), and the distance between consecutive baselines.
    double ascender() const;
    double descender() const;
    double lineHeight() const;

    std::string description() const override;

    // FreeType state; only the text drawing code looks inside.
    struct Face;
    Face& face() const { return *face_; }

    ~Font() override;

protected:
    Font() = default;

private:
    bool initWithName(const std::string& name, double pointSize);

    std::string name_;
    double pointSize_ = 0;
    std::string path_;
    std::shared_ptr<Face> face_;  // shared with the other fonts of its file and size
};
