#pragma once
// The tuning values of the seven sketch effects, with the defaults the sketch scene starts with.
// The effects read a copy taken when a run starts, so a slider moved during a run changes the
// next run only.

struct EffectParameters {
    float maxStrengthValue = 3.0f;        // effect 0: erosion passes (truncated toward zero)
    int strengthVal = 3;                  // effect 1: squaring passes
    int blurVal = 6;                      // effect 1: Gaussian size (even values go up by one)
    int thresholdEffectVal = 75;          // effect 2: manual threshold, 0..255
    int edgeStrengthVal = 2;              // effect 3: gain (0 means 0.5)
    int edgeOutlineDarknessVal = 200;     // read by no effect that runs
    int otherSketchEffectBlurVal = 15;    // effect 4: box size
    int colourSketchStrengthVal = 3;      // effect 5: squaring passes
    int colourSketchBlurVal = 6;          // effect 5: Gaussian size
    float colourSketchOpacityVal = 0.2f;  // effect 5: weight of the colour photo
    int colourPencilEffectBlurVal = 9;    // effect 6: box size
};
