#pragma once
// The seven sketch effects, as one pure function from a snapshot of the photo to the sketch
// picture. A run shares nothing with the scene: the job holds its own copies (the paper by
// reference count, so a paper change during the run cannot free the run's paper), and the
// result comes back whole, so the frame loop can hand a job to a worker thread and take the
// result back safely.

#include "effects/EffectParameters.h"

#include <opencv2/core.hpp>

#include <optional>
#include <string>

// Effect indices, as the scene's `currentSketchEffect` counts them.
enum SketchEffectIndex : int {
    kEffectErosionPencil = 0,     // createNewSketchEffect
    kEffectBlurDodgePencil = 1,   // createSketchEffect
    kEffectInkThreshold = 2,      // createThresholdEffect
    kEffectEdges = 3,             // createEdgeEffect
    kEffectBoxDodgePencil = 4,    // createOtherPencilEffect
    kEffectPencilWithColour = 5,  // createSketchEffectWithColour
    kEffectColourPencil = 6,      // createColourPencilEffect
};
inline constexpr int kSketchEffectCount = 7;

struct SketchJob {
    // The photo as the render target gave it: 8-bit R, G, B, A, colour premultiplied, row 0 the
    // top row. Must not be written while the run reads it.
    cv::Mat snapshot;
    int effect = kEffectErosionPencil;
    EffectParameters parameters;
    // 8-bit R, G, B paper, scaled to the snapshot when its size differs; empty means none.
    // Replace it with a new image rather than writing into it while a run holds it.
    cv::Mat paper;
    // Effect 2 chooses its threshold automatically instead of using thresholdEffectVal.
    bool firstThresh = false;
    // The snapshot pixels the photo covers (the rest is paper). The automatic threshold is chosen
    // from these alone; empty means the whole snapshot.
    cv::Rect photoArea;
};

struct SketchResult {
    bool ok = false;
    std::string error;  // why a failed run failed
    // Papered effects: 8-bit R, G, B. Effect 2: 8-bit R, G, B, A with straight alpha (black ink
    // on transparency, no paper).
    cv::Mat picture;
    // Set when effect 2 chose its threshold automatically: the new thresholdEffectVal; the
    // caller stores it and clears firstThresh.
    std::optional<int> thresholdEffectVal;
};

// Runs the job's effect. Never throws: an index outside 0..6, an empty or malformed snapshot or
// paper, and any failure inside OpenCV come back as a failed result with a reason (also logged).
SketchResult runSketchEffect(const SketchJob& job) noexcept;

// A second edge effect that no sketch run uses: the Sobel-weighted gradient of the grey photo,
// scaled by a gain table for edgeStrengthVal and capped at edgeOutlineDarknessVal, as dark lines
// on white (no paper). The two-pixel border has no edge. The job's effect index is not read;
// failures come back as for runSketchEffect.
SketchResult createEdgeEffect2(const SketchJob& job) noexcept;

// A gradient-weighted threshold that no sketch run uses. Per channel, the threshold is the mean of
// the interior pixels weighted by the larger of their horizontal and vertical central differences;
// the destination's interior becomes 255 where the source lies below it and 0 elsewhere, its
// one-pixel border stays as it was. Returns `dest` untouched (a copy) when either image is empty
// or not 8-bit, or when they differ in size or channel count.
cv::Mat SISThresholdWithImageSrc(const cv::Mat& src, const cv::Mat& dest);
