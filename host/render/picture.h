// A plan view of a drawing as paths in drawing units, painted with cairo into a
// PNG fitted to the paths' extents: white background, thin border, strokes in
// their colours and widths, fills with their holes (even-odd).
#pragma once
#include <string>
#include <vector>

namespace render
{

struct Rgb
{
    double r = 0, g = 0, b = 0;
};

// One path of straight pieces and true circular arcs, in drawing units (plan view).
struct Path
{
    enum Op
    {
        kMove,
        kLine,
        kArc,
        kClose
    };
    struct Step
    {
        Op op;
        double x, y;      // end point (kMove, kLine), centre (kArc)
        double r, a0, a1; // kArc: radius and angles in radians
        bool ccw;         // kArc: direction
    };
    std::vector<Step> steps;

    void MoveTo(double x, double y) { steps.push_back(Step{kMove, x, y, 0, 0, 0, true}); }
    void LineTo(double x, double y) { steps.push_back(Step{kLine, x, y, 0, 0, 0, true}); }
    // An arc from the current point (which lies on it) around (cx, cy).
    void ArcTo(double cx, double cy, double r, double a0, double a1, bool ccw)
    {
        steps.push_back(Step{kArc, cx, cy, r, a0, a1, ccw});
    }
    // A straight or bulged polyline segment from the current point (x0, y0) to (x1, y1).
    void BulgeTo(double x0, double y0, double x1, double y1, double bulge);
    void Close() { steps.push_back(Step{kClose, 0, 0, 0, 0, 0, true}); }
    bool Empty() const { return steps.empty(); }
};

struct Item
{
    Path path;
    Rgb color;
    double width = 0; // drawing units; 0 draws a hairline
    bool fill = false;
};

class Picture
{
public:
    void Add(Item item) { m_Items.push_back(std::move(item)); }
    size_t Size() const { return m_Items.size(); }
    // Renders into `file`; false with a message in `error` when it cannot.
    bool WritePng(const std::string& file, int width, int height, std::string& error) const;

private:
    bool Extents(double& x0, double& y0, double& x1, double& y1) const;
    std::vector<Item> m_Items;
};

} // namespace render
