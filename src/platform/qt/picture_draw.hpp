#pragma once
// Drawing on a picture box's image in pixels: exact, unantialiased, clipped, and safe
// for coordinates far outside the image.

#include <QImage>
#include <QLine>
#include <QPointF>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui.hpp"

namespace ortlux {

// The state a picture box keeps between drawing calls.
struct DrawState {
  int draw_width = 1;  // pixels
  int16_t fill_style = FillTransparent;
  Colour fill = 0;
  Colour fore = 0;
};

QColor to_qcolor(Colour c);

// A segment in pixels of an image w x h, reduced to what can touch it: false when it
// cannot touch the image at all (or is not finite). Endpoints far outside are pulled in
// along the segment, so the rasteriser never sees huge numbers.
bool fit_segment(double x1, double y1, double x2, double y2, int w, int h, int pen, QLine& out);

// Lines of one colour at the state's width, with square ends, straight into the image's
// pixels: a track of 999 segments is drawn on every pass, and the painter's wide pens
// cost several times as much. The image is RGB32, as every picture box image is.
void draw_lines(QImage& img, std::span<const QLine> lines, Colour c, const DrawState& st);

// One row of a line's pixels: columns [x0, x1) of the row.
struct LineSpan {
  int32_t row, x0, x1;
};

// Segments in twips (tppx, tppy twips to the pixel) fitted and drawn as draw_lines does,
// for a batch drawn again and again with few changes, as the track is after every
// sentence: the rows of each segment are kept from one call to the next and segments
// found again there are not fitted and rasterised anew. The same pixels. True when
// any segment can touch the image.
class LineRaster {
 public:
  bool draw(QImage& img, std::span<const Segment> segments, double tppx, double tppy, Colour c,
            const DrawState& st);

 private:
  struct Kept {
    Segment segment;
    bool fits;
    uint32_t first, count;  // its rows in the batch's spans
  };
  struct Batch {
    std::vector<Kept> segments;  // in the order drawn
    std::vector<LineSpan> spans;
  };
  Batch kept_[2];
  int cur_ = 0;  // the batch of the last call
  int w_ = -1, h_ = -1, width_ = -1;
  double tppx_ = 0, tppy_ = 0;
};

// A circle around (cx, cy) with radii rx, ry in pixels: outlined in the fore colour,
// filled when the fill style is solid.
void draw_circle(QImage& img, QPointF centre, double rx, double ry, const DrawState& st);

// Copies pic into img with its top-left at (x, y) pixels, unchanged and clipped.
void paint_image_at(QImage& img, const QImage& pic, double x, double y);

// StretchBlt with SRCCOPY, nearest neighbour: the source rectangle of src (pixels)
// scaled onto the destination rectangle of dst. Source pixels beyond src are black.
// Non-positive sizes copy nothing.
void stretch_copy(QImage& dst, int dx, int dy, int dw, int dh, const QImage& src, int sx, int sy, int sw, int sh);

}  // namespace ortlux
