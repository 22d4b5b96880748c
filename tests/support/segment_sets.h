// Generated line drawings shared by the output comparisons and the
// benchmarks: random segments, a floor plan of rooms and a line grid. The
// numbers come from a fixed-seed generator of our own and plain arithmetic
// (no library random distributions, no trigonometry), so both bitnesses and
// every standard library give the same segments bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace segment_sets
{
struct Segment
{
    double x1, y1, x2, y2;
};

// splitmix64; Uniform gives 53-bit doubles in [0, 1).
class Random
{
public:
    explicit Random(uint64_t seed) : m_State(seed) {}

    uint64_t Next()
    {
        uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    double Uniform(double low, double high)
    {
        return low + (high - low) * (double(Next() >> 11) * (1.0 / 9007199254740992.0));
    }

private:
    uint64_t m_State;
};

// Segments of length 10 to 60 in random directions over a square that grows
// with the count, so every size has about the same crossings per segment.
inline std::vector<Segment> RandomSegments(int count, uint64_t seed = 11)
{
    Random random(seed);
    const double side = 600.0 * std::sqrt(count / 2000.0);
    std::vector<Segment> segments;
    segments.reserve(count);
    while (int(segments.size()) < count)
    {
        const double x = random.Uniform(0.0, side);
        const double y = random.Uniform(0.0, side);
        const double dx = random.Uniform(-60.0, 60.0);
        const double dy = random.Uniform(-60.0, 60.0);
        const double squared = dx * dx + dy * dy;
        if (squared < 100.0 || squared > 3600.0)
            continue;
        segments.push_back(Segment{x, y, x + dx, y + dy});
    }
    return segments;
}

// k x k rooms of random widths and depths, each drawn with its own four walls,
// so every inner wall lies twice on top of a neighbour's; about `walls` walls.
inline std::vector<Segment> Rooms(int walls, uint64_t seed = 5)
{
    const int k = int(std::sqrt(walls / 4.0) + 0.5);
    Random random(seed);
    std::vector<double> xs{0.0}, ys{0.0};
    for (int i = 0; i < k; ++i)
    {
        xs.push_back(xs.back() + random.Uniform(3.0, 6.0));
        ys.push_back(ys.back() + random.Uniform(3.0, 6.0));
    }
    std::vector<Segment> segments;
    segments.reserve(4 * k * k);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
        {
            const double x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1];
            segments.push_back(Segment{x0, y0, x1, y0});
            segments.push_back(Segment{x1, y0, x1, y1});
            segments.push_back(Segment{x1, y1, x0, y1});
            segments.push_back(Segment{x0, y1, x0, y0});
        }
    return segments;
}

// n vertical and n horizontal lines, each crossing all of the others.
inline std::vector<Segment> LineGrid(int n)
{
    std::vector<Segment> segments;
    segments.reserve(2 * n);
    for (int i = 0; i < n; ++i)
    {
        segments.push_back(Segment{double(i), -0.5, double(i), n - 0.5});
        segments.push_back(Segment{-0.5, double(i), n - 0.5, double(i)});
    }
    return segments;
}

// By name: "random", "rooms" or "grid" (size: segments, walls, lines per
// direction); empty for another name.
inline std::vector<Segment> ByName(const std::string& kind, int size)
{
    if (kind == "random")
        return RandomSegments(size);
    if (kind == "rooms")
        return Rooms(size);
    if (kind == "grid")
        return LineGrid(size);
    return std::vector<Segment>();
}
} // namespace segment_sets
