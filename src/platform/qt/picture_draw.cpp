#include "platform/qt/picture_draw.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ortlux {

namespace {

// Beyond this many pixels outside the image a coordinate is pulled in before drawing;
// the rasteriser works in fixed point and must not see millions.
constexpr double FarOutside = 8192;

// std::floor(v + 0.5) for values well inside the int range, without the library call.
int to_pixel(double v) {
  const double t = v + 0.5;
  const int i = static_cast<int>(t);
  return i > t ? i - 1 : i;
}

// std::ceil for values well inside the int range (everything drawn is pulled in that
// far first), without the library call: truncation already is the ceiling below 0.
int ceil_int(double v) {
  const int i = static_cast<int>(v);
  return i < v ? i + 1 : i;
}

QPen pen_for(Colour c, const DrawState& st) {
  return QPen(to_qcolor(c), st.draw_width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// Liang-Barsky: the part of the segment inside [x0, x1] x [y0, y1]; false if none.
bool clip(double& ax, double& ay, double& bx, double& by, double x0, double y0, double x1, double y1) {
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, r);
    } else {
      t1 = std::min(t1, r);
    }
    if (t0 > t1) return false;
  }
  const double nax = ax + t0 * dx, nay = ay + t0 * dy;
  bx = ax + t1 * dx;
  by = ay + t1 * dy;
  ax = nax;
  ay = nay;
  return true;
}

// Row by row: the outline is what lies between the ellipses half a pen width outside
// and inside the given one; the fill is what lies inside the inner one.
// The image is RGB32, as every picture box image is.
void draw_huge_ellipse(QImage& img, double cx, double cy, double rx, double ry, const DrawState& st) {
  const double hw = st.draw_width / 2.0;
  const int w = img.width();
  auto half_width = [](double a, double b, double v) {
    if (a <= 0 || b <= 0 || std::abs(v) >= b) return -1.0;
    const double t = v / b;
    return a * std::sqrt(1 - t * t);
  };
  auto span = [&](int y, double from, double to, QRgb colour) {
    const double a = std::max(0.0, std::floor(from + 0.5)), b = std::min(double(w), std::floor(to + 0.5));
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = static_cast<int>(a); x < static_cast<int>(b); ++x) row[x] = colour;
  };
  const QRgb fore = to_qcolor(st.fore).rgb(), fill = to_qcolor(st.fill).rgb();
  for (int y = 0; y < img.height(); ++y) {
    const double v = y + 0.5 - cy;
    const double outer = half_width(rx + hw, ry + hw, v), inner = half_width(rx - hw, ry - hw, v);
    if (outer < 0) continue;
    if (inner < 0) {
      span(y, cx - outer, cx + outer, fore);
      continue;
    }
    if (st.fill_style == FillSolid) span(y, cx - inner, cx + inner, fill);
    span(y, cx - outer, cx - inner, fore);
    span(y, cx + inner, cx + outer, fore);
  }
}

}  // namespace

QColor to_qcolor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

bool fit_segment(double x1, double y1, double x2, double y2, int w, int h, int pen, QLine& out) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
  const double m = pen + 2.0;
  if (std::max(x1, x2) < -m || std::min(x1, x2) > w + m || std::max(y1, y2) < -m || std::min(y1, y2) > h + m)
    return false;
  const double lo_x = -FarOutside, hi_x = w + FarOutside, lo_y = -FarOutside, hi_y = h + FarOutside;
  const bool far = std::min(x1, x2) < lo_x || std::max(x1, x2) > hi_x || std::min(y1, y2) < lo_y ||
                   std::max(y1, y2) > hi_y;
  if (far && !clip(x1, y1, x2, y2, lo_x, lo_y, hi_x, hi_y)) return false;
  out = QLine(to_pixel(x1), to_pixel(y1), to_pixel(x2), to_pixel(y2));
  return true;
}

namespace {

// The rows of one line as spans, clipped to w x h.
void line_spans(const QLine& l, double hw, int w, int h, std::vector<LineSpan>& out) {
  // The line is the rectangle around the segment from pixel centre to pixel centre,
  // draw width across and half of it beyond each end; a pixel belongs to it when its
  // centre does. A point is a square of the draw width.
  const double ax = l.x1() + 0.5, ay = l.y1() + 0.5, bx = l.x2() + 0.5, by = l.y2() + 0.5;
  const double len = std::hypot(bx - ax, by - ay);
  const double ux = len > 0 ? (bx - ax) / len : 1, uy = len > 0 ? (by - ay) / len : 0;
  const double ex = ux * hw, ey = uy * hw;  // along the segment
  const double nx = -ey, ny = ex;           // across it
  const double px[4] = {ax - ex + nx, bx + ex + nx, bx + ex - nx, ax - ex - nx};
  const double py[4] = {ay - ey + ny, by + ey + ny, by + ey - ny, ay - ey - ny};
  const double top = std::min({py[0], py[1], py[2], py[3]}), bottom = std::max({py[0], py[1], py[2], py[3]});
  double lo[4], hi[4], slope[4];
  for (int e = 0; e < 4; ++e) {
    const int f = (e + 1) & 3;
    lo[e] = std::min(py[e], py[f]);
    hi[e] = py[e] == py[f] ? -1e300 : std::max(py[e], py[f]);  // a level edge meets no row
    slope[e] = py[e] == py[f] ? 0 : (px[f] - px[e]) / (py[f] - py[e]);
  }
  // Rows whose centre lies in [top, bottom).
  const int y0 = std::max(0, ceil_int(top - 0.5));
  const int y1 = std::min(h, ceil_int(bottom - 0.5));
  for (int y = y0; y < y1; ++y) {
    const double yc = y + 0.5;
    double left = 1e300, right = -1e300;
    for (int e = 0; e < 4; ++e) {
      if (yc < lo[e] || yc > hi[e]) continue;
      const double x = px[e] + (yc - py[e]) * slope[e];
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (left > right) continue;
    // Columns whose centre lies in [left, right).
    const int x0 = std::max(0, ceil_int(left - 0.5));
    const int x1 = std::min(w, ceil_int(right - 0.5));
    if (x0 < x1) out.push_back(LineSpan{y, x0, x1});
  }
}

void fill_spans(QImage& img, std::span<const LineSpan> spans, QRgb colour) {
  // Rows by address: scanLine() checks for a shared image on every call, and a track
  // asks for some five thousand rows a pass.
  uchar* const bits = img.bits();
  const qsizetype stride = img.bytesPerLine();
  for (const LineSpan& s : spans) {
    auto* row = reinterpret_cast<QRgb*>(bits + s.row * stride);
    std::fill(row + s.x0, row + s.x1, colour);
  }
}

bool drawable(const QImage& img) { return !img.isNull() && img.format() == QImage::Format_RGB32; }

}  // namespace

void draw_lines(QImage& img, std::span<const QLine> lines, Colour c, const DrawState& st) {
  if (lines.empty() || !drawable(img)) return;
  std::vector<LineSpan> spans;
  const double hw = st.draw_width / 2.0;
  for (const QLine& l : lines) line_spans(l, hw, img.width(), img.height(), spans);
  fill_spans(img, spans, to_qcolor(c).rgb());
}

bool LineRaster::draw(QImage& img, std::span<const Segment> segments, double tppx, double tppy, Colour c,
                      const DrawState& st) {
  if (segments.empty() || !drawable(img)) return false;
  const int w = img.width(), h = img.height();
  // Another width, scale or image size fits and rasterises every segment anew.
  if (w != w_ || h != h_ || st.draw_width != width_ || tppx != tppx_ || tppy != tppy_) {
    w_ = w;
    h_ = h;
    width_ = st.draw_width;
    tppx_ = tppx;
    tppy_ = tppy;
    kept_[cur_].segments.clear();
  }
  const Batch& prev = kept_[cur_];
  Batch& next = kept_[cur_ ^ 1];
  next.segments.clear();
  next.spans.clear();
  const double hw = st.draw_width / 2.0;
  auto same = [](const Segment& a, const Segment& b) { return std::memcmp(&a, &b, sizeof(Segment)) == 0; };
  // The track comes in the same order each time, with a segment or two new or gone
  // where the ring moved on: each segment is looked for where the last one was found,
  // and one not found there is simply fitted and rasterised.
  const size_t kept = prev.segments.size();
  size_t at = 0;
  bool any = false;
  for (const Segment& sg : segments) {
    const auto first = static_cast<uint32_t>(next.spans.size());
    bool found = false, fits = false;
    for (const ptrdiff_t d : {0, 1, 2, -1, -2}) {
      const ptrdiff_t j = static_cast<ptrdiff_t>(at) + d;
      if (j < 0 || j >= static_cast<ptrdiff_t>(kept)) continue;
      const Kept& k = prev.segments[static_cast<size_t>(j)];
      if (!same(k.segment, sg)) continue;
      next.spans.insert(next.spans.end(), prev.spans.begin() + k.first, prev.spans.begin() + k.first + k.count);
      at = static_cast<size_t>(j) + 1;
      found = true;
      fits = k.fits;
      break;
    }
    if (!found) {
      QLine l;
      fits = fit_segment(static_cast<double>(sg.x1) / tppx, static_cast<double>(sg.y1) / tppy,
                         static_cast<double>(sg.x2) / tppx, static_cast<double>(sg.y2) / tppy, w, h, st.draw_width, l);
      if (fits) line_spans(l, hw, w, h, next.spans);
      ++at;
    }
    any = any || fits;
    next.segments.push_back(Kept{sg, fits, first, static_cast<uint32_t>(next.spans.size() - first)});
  }
  cur_ ^= 1;
  fill_spans(img, next.spans, to_qcolor(c).rgb());
  return any;
}

void draw_circle(QImage& img, QPointF centre, double rx, double ry, const DrawState& st) {
  if (img.isNull()) return;
  const double cx = centre.x(), cy = centre.y();
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry)) return;
  rx = std::abs(rx);
  ry = std::abs(ry);
  const double m = st.draw_width + 2.0;
  const int w = img.width(), h = img.height();
  if (cx + rx + m < 0 || cx - rx - m > w || cy + ry + m < 0 || cy - ry - m > h) return;
  const bool solid = st.fill_style == FillSolid;
  // A circle far larger than the image: the rasteriser works in fixed point and must not
  // see such numbers, so the ring and the fill are laid down row by row instead.
  if (rx > FarOutside || ry > FarOutside) {
    draw_huge_ellipse(img, cx, cy, rx, ry, st);
    return;
  }
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(pen_for(st.fore, st));
  if (solid) {
    p.setBrush(to_qcolor(st.fill));
  } else {
    p.setBrush(Qt::NoBrush);
  }
  p.drawEllipse(centre, rx, ry);
}

void paint_image_at(QImage& img, const QImage& pic, double x, double y) {
  if (img.isNull() || pic.isNull() || !std::isfinite(x) || !std::isfinite(y)) return;
  const double fx = std::floor(x + 0.5), fy = std::floor(y + 0.5);
  if (fx >= img.width() || fy >= img.height() || fx + pic.width() <= 0 || fy + pic.height() <= 0) return;
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const QRect target = QRect(ix, iy, pic.width(), pic.height()).intersected(img.rect());
  const QRect source = target.translated(-ix, -iy);
  if (img.format() == QImage::Format_RGB32 && pic.format() == QImage::Format_RGB32) {
    const size_t bytes = static_cast<size_t>(target.width()) * 4;
    for (int r = 0; r < target.height(); ++r) {
      std::memcpy(img.scanLine(target.top() + r) + static_cast<size_t>(target.left()) * 4,
                  pic.constScanLine(source.top() + r) + static_cast<size_t>(source.left()) * 4, bytes);
    }
    return;
  }
  QPainter p(&img);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(target.topLeft(), pic, source);
}

namespace {

// The source index under the centre of destination pixel i, s0 + (2i + 1) ss / (2 ds)
// rounded down, for i = i0, i0 + 1, ... in turn: the same numbers without a division
// for each pixel. i0 >= 0, ss > 0, ds > 0.
class SourceSteps {
 public:
  SourceSteps(int64_t s0, int64_t i0, int64_t ss, int64_t ds)
      : s0_(s0), den_(2 * ds), q_((2 * i0 + 1) * ss / den_), rem_((2 * i0 + 1) * ss % den_), dq_(2 * ss / den_),
        drem_(2 * ss % den_) {}
  int64_t value() const { return s0_ + q_; }
  void next() {
    q_ += dq_;
    rem_ += drem_;
    if (rem_ >= den_) {
      rem_ -= den_;
      ++q_;
    }
  }

 private:
  int64_t s0_, den_, q_, rem_, dq_, drem_;
};

}  // namespace

void stretch_copy(QImage& dst, int dx, int dy, int dw, int dh, const QImage& src, int sx, int sy, int sw, int sh) {
  if (dst.isNull() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  const QRect target = QRect(dx, dy, dw, dh).intersected(dst.rect());
  if (target.isEmpty()) return;
  // Each destination pixel takes the source pixel under its centre.
  const QImage s = src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32);
  const int width = target.width();
  std::vector<int64_t> cols(width);
  SourceSteps col(sx, target.left() - dx, sw, dw);
  for (int c = 0; c < width; ++c, col.next()) cols[c] = col.value();
  const QRgb black = qRgb(0, 0, 0);
  const int64_t src_w = s.isNull() ? 0 : s.width(), src_h = s.isNull() ? 0 : s.height();
  // The columns grow with c: those left of the source, those in it, those right of it.
  int first = 0, last = width;
  while (first < width && cols[first] < 0) ++first;
  while (last > first && cols[last - 1] >= src_w) --last;
  // Rows by address; the copy s keeps the source as it was should dst be the same image.
  uchar* const out_bits = dst.bits();
  const qsizetype out_stride = dst.bytesPerLine();
  const QRgb* made = nullptr;  // the last row made, and from which source row
  int64_t made_from = 0;
  SourceSteps row_of(sy, target.top() - dy, sh, dh);
  for (int r = 0; r < target.height(); ++r, row_of.next()) {
    const int64_t row = row_of.value();
    auto* out = reinterpret_cast<QRgb*>(out_bits + (target.top() + r) * out_stride) + target.left();
    // An enlargement takes a source row more than once: the row made before is the same.
    if (made && row == made_from) {
      std::memcpy(out, made, static_cast<size_t>(width) * sizeof(QRgb));
      continue;
    }
    if (row < 0 || row >= src_h) {
      std::fill(out, out + width, black);
    } else {
      const auto* in = reinterpret_cast<const QRgb*>(s.constScanLine(static_cast<int>(row)));
      std::fill(out, out + first, black);
      for (int c = first; c < last; ++c) out[c] = in[cols[c]];
      std::fill(out + last, out + width, black);
    }
    made = out;
    made_from = row;
  }
}

}  // namespace ortlux
