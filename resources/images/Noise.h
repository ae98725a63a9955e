#pragma once
// Deterministic noise for grains and textures: the same seed gives the same picture on every
// machine, so the generated bundle never changes between builds.

#include <cmath>
#include <cstdint>

// 0..1 from integer coordinates and a seed.
inline double hashNoise(int x, int y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / double(0x1000000);
}

// Smooth value noise, 0..1, with features about `scale` pixels apart (horizontally `stretch`
// times longer, for fibres).
inline double valueNoise(double x, double y, double scale, uint32_t seed, double stretch = 1)
{
    const double u = x / (scale * stretch), v = y / scale;
    const int i = int(std::floor(u)), j = int(std::floor(v));
    const double fu = u - i, fv = v - j;
    const double su = fu * fu * (3 - 2 * fu), sv = fv * fv * (3 - 2 * fv);
    const double top = hashNoise(i, j, seed) + (hashNoise(i + 1, j, seed) - hashNoise(i, j, seed)) * su;
    const double bottom = hashNoise(i, j + 1, seed) + (hashNoise(i + 1, j + 1, seed) - hashNoise(i, j + 1, seed)) * su;
    return top + (bottom - top) * sv;
}

// Three octaves of value noise, 0..1.
inline double fractalNoise(double x, double y, double scale, uint32_t seed, double stretch = 1)
{
    return (valueNoise(x, y, scale, seed, stretch) * 4 + valueNoise(x, y, scale / 2, seed + 1, stretch) * 2 +
            valueNoise(x, y, scale / 4, seed + 2, stretch)) / 7;
}
