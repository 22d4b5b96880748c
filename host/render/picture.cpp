#include "render/picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace render
{

namespace
{

const double kPi = 3.14159265358979323846;

// Sweep of an arc step as (start, positive length) in its own direction.
double Sweep(const Path::Step& s)
{
    double d = s.ccw ? s.a1 - s.a0 : s.a0 - s.a1;
    if (!std::isfinite(d))
        return 0;
    d = std::fmod(d, 2 * kPi);
    if (d < 0)
        d += 2 * kPi;
    return d;
}

struct Box
{
    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    void Add(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool Valid() const { return x0 <= x1 && y0 <= y1; }
};

void AddArc(Box& box, const Path::Step& s)
{
    double sweep = Sweep(s);
    double dir = s.ccw ? 1 : -1;
    box.Add(s.x + s.r * std::cos(s.a0), s.y + s.r * std::sin(s.a0));
    box.Add(s.x + s.r * std::cos(s.a0 + dir * sweep), s.y + s.r * std::sin(s.a0 + dir * sweep));
    // The quadrant points the arc passes.
    for (int q = 0; q < 4; ++q)
    {
        double a = q * kPi / 2;
        double d = dir > 0 ? a - s.a0 : s.a0 - a;
        d = std::fmod(d, 2 * kPi);
        if (d < 0)
            d += 2 * kPi;
        if (d <= sweep)
            box.Add(s.x + s.r * std::cos(a), s.y + s.r * std::sin(a));
    }
}

} // namespace

void Path::BulgeTo(double x0, double y0, double x1, double y1, double bulge)
{
    double dx = x1 - x0, dy = y1 - y0;
    double chord = std::hypot(dx, dy);
    if (std::fabs(bulge) < 1e-12 || chord < 1e-15)
    {
        LineTo(x1, y1);
        return;
    }
    // Included angle 4 atan(bulge); the centre lies on the chord's left normal
    // at a signed distance that turns negative past a half circle or clockwise.
    double theta = 4 * std::atan(bulge);
    double r = chord / (2 * std::fabs(std::sin(theta / 2)));
    double d = chord / 2 / std::tan(theta / 2);
    double cx = (x0 + x1) / 2 - dy / chord * d;
    double cy = (y0 + y1) / 2 + dx / chord * d;
    ArcTo(cx, cy, std::fabs(r), std::atan2(y0 - cy, x0 - cx), std::atan2(y1 - cy, x1 - cx),
          bulge > 0);
}

bool Picture::Extents(double& x0, double& y0, double& x1, double& y1) const
{
    Box box;
    for (const Item& it : m_Items)
    {
        Box own;
        for (const Path::Step& s : it.path.steps)
        {
            if (s.op == Path::kMove || s.op == Path::kLine)
                own.Add(s.x, s.y);
            if (s.op == Path::kArc)
                AddArc(own, s);
        }
        if (!own.Valid())
            continue;
        double w = it.fill ? 0 : it.width / 2;
        box.Add(own.x0 - w, own.y0 - w);
        box.Add(own.x1 + w, own.y1 + w);
    }
    if (!box.Valid())
        return false;
    x0 = box.x0;
    y0 = box.y0;
    x1 = box.x1;
    y1 = box.y1;
    return true;
}

bool Picture::WritePng(const std::string& file, int width, int height, std::string& error) const
{
    if (width < 16 || height < 16 || width > 20000 || height > 20000)
    {
        error = "picture size " + std::to_string(width) + " x " + std::to_string(height) +
                " is out of range";
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Thin grey border around the picture.
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);

    double x0, y0, x1, y1;
    if (Extents(x0, y0, x1, y1))
    {
        const double margin = 12;
        double ex = std::max(x1 - x0, 1e-9), ey = std::max(y1 - y0, 1e-9);
        double scale = std::min((width - 2 * margin) / ex, (height - 2 * margin) / ey);
        if (x1 - x0 < 1e-9 && y1 - y0 < 1e-9)
            scale = 1;
        // Plan view: y grows upwards, so flip; centre the extents.
        double ox = width / 2.0 - scale * (x0 + x1) / 2;
        double oy = height / 2.0 + scale * (y0 + y1) / 2;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Fills first so that curves stay visible on top of them.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (const Item& it : m_Items)
            {
                if (it.fill != (pass == 0))
                    continue;
                cairo_new_path(cr);
                for (const Path::Step& s : it.path.steps)
                {
                    switch (s.op)
                    {
                    case Path::kMove:
                        cairo_move_to(cr, ox + scale * s.x, oy - scale * s.y);
                        break;
                    case Path::kLine:
                        cairo_line_to(cr, ox + scale * s.x, oy - scale * s.y);
                        break;
                    case Path::kArc:
                    {
                        // The y flip turns counter-clockwise into cairo's negative direction.
                        double sweep = Sweep(s);
                        if (s.ccw)
                            cairo_arc_negative(cr, ox + scale * s.x, oy - scale * s.y, scale * s.r,
                                               -s.a0, -(s.a0 + sweep));
                        else
                            cairo_arc(cr, ox + scale * s.x, oy - scale * s.y, scale * s.r, -s.a0,
                                      -(s.a0 - sweep));
                        break;
                    }
                    case Path::kClose:
                        cairo_close_path(cr);
                        break;
                    }
                }
                cairo_set_source_rgb(cr, it.color.r, it.color.g, it.color.b);
                if (it.fill)
                {
                    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                    cairo_fill(cr);
                }
                else
                {
                    cairo_set_line_width(cr, std::max(1.0, it.width * scale));
                    cairo_stroke(cr);
                }
            }
        }
    }
    cairo_surface_flush(surface);
    cairo_status_t st = cairo_surface_write_to_png(surface, file.c_str());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS)
    {
        error = file + ": cannot write the picture (" + cairo_status_to_string(st) + ")";
        return false;
    }
    return true;
}

} // namespace render
