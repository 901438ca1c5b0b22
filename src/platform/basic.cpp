/*
 * Turns text into numbers and back, narrows doubles to smaller types, cuts byte strings by 1-based
 * position and converts received bytes to UTF-8. Refused input goes through Fail, whose StepFailed
 * is the exception that Skip_Failed and Holds_Or_Failed catch, so an exception of another type
 * would pass straight through them. Format_Text chains the two halves: Parse_Number reads the text
 * and the double overload of Format_Number writes it. The functions keep no state between calls.
 * InStr, Mid, Left, Right and Len count bytes, while Char_Len and Char_Left count UTF-8
 * characters.
 */
#include "platform/basic.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace ortlux {

void Fail(const char* why) { throw StepFailed(why); }

namespace {

// The power of ten of the leading digit of "digits[.digits][e[sign]digits]" that is
// not 0: negative for a value below 1, so it tells underflow from overflow also where
// the smallness is written out in zeros rather than in the exponent. Saturates far
// beyond any double's range.
long decimal_exponent(std::string_view number) {
  constexpr long Far = 1L << 40;
  long power = 0;
  bool seen = false, fraction = false;
  size_t i = 0;
  for (; i < number.size() && number[i] != 'e'; ++i) {
    const char c = number[i];
    if (c == '.') {
      fraction = true;
    } else if (!seen && c != '0') {
      seen = true;
      if (fraction) power = std::max(power - 1, -Far);
    } else if (!seen && fraction) {
      power = std::max(power - 1, -Far);
    } else if (seen && !fraction) {
      power = std::min(power + 1, Far);
    }
  }
  long exp = 0;
  bool negative = false;
  if (i < number.size()) {
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    // Clamped after each digit, so the next multiplication by ten starts from a bounded value
    // however long the exponent is.
    for (; i < number.size(); ++i) exp = std::min(exp * 10 + (number[i] - '0'), Far);
  }
  return power + (negative ? -exp : exp);
}

}  // namespace

double Parse_Number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The number is rebuilt here because from_chars takes neither a leading "+" nor "D" as the
  // exponent letter: "+1.5D3" is handed over as "1.5e3".
  std::string digits;
  auto is_digit = [&](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  bool any = false;
  while (is_digit(i)) {
    digits += text[i++];
    any = true;
  }
  if (i < text.size() && text[i] == '.') {
    digits += '.';
    ++i;
    while (is_digit(i)) {
      digits += text[i++];
      any = true;
    }
  }
  if (!any) return 0;
  // An exponent counts only when digits follow it.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    // Looks ahead in k and a separate string, so "5E+" leaves digits at "5" and still reads 5.
    size_t k = i + 1;
    std::string exp = "e";
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) exp += text[k++];
    if (is_digit(k)) {
      while (is_digit(k)) exp += text[k++];
      digits += exp;
    }
  }
  double v = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // from_chars gives the same error for both directions and leaves v unchanged, so the text has to
  // decide: "1e-400" reads 0, "1e400" fails.
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as 0; overflow is a number too large to be read.
    if (decimal_exponent(digits) < 0) return 0;
    Fail("number too large");
  }
  if (ec != std::errc()) return 0;
  return negative ? -v : v;
}

namespace {

double round_even(double v) {
  // NaN compares false with both bounds, so it would slip through the callers' range checks into
  // the cast. Infinity passes here and is stopped by those checks.
  if (std::isnan(v)) Fail("not a number");
  return std::nearbyint(v);  // the default rounding mode takes halves to the even neighbour
}

}  // namespace

int16_t Round_Even16(double v) {
  double r = round_even(v);
  // Tested after rounding, since rounding can cross the limit: 32767.5 becomes 32768 and fails,
  // while -32768.5 becomes -32768 and fits.
  if (r < -32768.0 || r > 32767.0) Fail("overflow of a 16-bit integer");
  return static_cast<int16_t>(r);
}

int32_t Round_Even32(double v) {
  double r = round_even(v);
  if (r < -2147483648.0 || r > 2147483647.0) Fail("overflow of a 32-bit integer");
  return static_cast<int32_t>(r);
}

float To_Single(double v) {
  if (std::isnan(v)) Fail("not a number");
  float f = static_cast<float>(v);
  // Catches an infinite input as well as a finite one too large for float, such as 1e39. A value
  // too small, such as 1e-50, becomes 0 without failing.
  if (std::isinf(f)) Fail("overflow of a single-precision number");
  return f;
}

double To_Double(double v) {
  if (!std::isfinite(v)) Fail("overflow of a double-precision number");
  return v;
}

namespace {

std::string format_digits(double v, int digits) {
  if (v == 0) return " 0";  // also -0
  // Ample room: at 15 digits the general format needs only a sign, a point, a few leading zeros or
  // a short exponent besides.
  char buf[64];
  // to_chars with a precision writes what printf's %.*g writes, without its cost.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  std::string s(buf, ec == std::errc() ? end : buf);
  // "1.5e+20" becomes "1.5E+20"
  auto e = s.find('e');
  if (e != std::string::npos) s[e] = 'E';
  return v < 0 ? s : " " + s;
}

}  // namespace

std::string Format_Number(double v) { return format_digits(v, 15); }
// The float widens exactly, so more digits would show its binary error: 0.1f at 15 digits is
// 0.100000001490116, at 7 it is 0.1.
std::string Format_Number(float v) { return format_digits(v, 7); }
std::string Format_Number(int32_t v) { return v < 0 ? std::to_string(v) : " " + std::to_string(v); }

std::string Format_Number(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty: return " 0";
    case Value::Kind::Int16:
    case Value::Kind::Int32: return Format_Number(static_cast<int32_t>(v.num()));
    // num() hands back a double; the cast selects the 7-digit overload and loses nothing, as
    // To_Single has already narrowed the value.
    case Value::Kind::Single: return Format_Number(static_cast<float>(v.num()));
    case Value::Kind::Double: return Format_Number(v.num());
  }
  return " 0";
}

std::string Format_Text(std::string_view text) { return Format_Number(Parse_Number(text)); }

std::string Without_Blank(std::string s) {
  if (!s.empty() && s[0] == ' ') s.erase(0, 1);
  return s;
}

int32_t InStr(int32_t start, std::string_view text, std::string_view find) {
  if (start < 1) Fail("text position below 1");
  // A start one past the end is still searched, so an empty find matches there: start 4 in "abc"
  // gives 4, start 5 gives 0.
  if (static_cast<size_t>(start) > text.size() + 1) return 0;
  auto pos = text.find(find, static_cast<size_t>(start - 1));
  return pos == std::string_view::npos ? 0 : static_cast<int32_t>(pos + 1);
}

std::string Mid(std::string_view text, int32_t start, int32_t length) {
  if (start < 1) Fail("text position below 1");
  if (length < 0) Fail("negative length");
  // substr throws std::out_of_range for a position beyond the end, which the StepFailed handlers
  // would not catch.
  if (static_cast<size_t>(start) > text.size()) return {};
  return std::string(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length)));
}

std::string Mid(std::string_view text, int32_t start) {
  if (start < 1) Fail("text position below 1");
  if (static_cast<size_t>(start) > text.size()) return {};
  return std::string(text.substr(static_cast<size_t>(start - 1)));
}

std::string Left(std::string_view text, int32_t length) {
  if (length < 0) Fail("negative length");
  return std::string(text.substr(0, static_cast<size_t>(length)));
}

std::string Right(std::string_view text, int32_t length) {
  if (length < 0) Fail("negative length");
  // Without the minimum the subtraction below would wrap around; Right("abc", 5) gives "abc".
  size_t n = std::min(text.size(), static_cast<size_t>(length));
  return std::string(text.substr(text.size() - n));
}

int32_t Len(std::string_view text) { return static_cast<int32_t>(text.size()); }

namespace {

// 0x80 to 0x9F in Windows-1252; the five bytes it leaves unassigned keep their own
// code point, as Windows itself maps them.
constexpr char16_t Cp1252_High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Has no one-byte form, so cp must be 0x80 or above. 0xE9 becomes C3 A9, 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, char16_t cp) {
  if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

}  // namespace

bool Is_Ascii(std::string_view bytes) {
  unsigned char any = 0;
  for (char c : bytes) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// The view points into bytes or into converted, so both must outlive it and stay unchanged while
// it is used. For ASCII, converted keeps whatever it held before.
std::string_view Shown_Received(const std::string& bytes, std::string& converted) {
  if (Is_Ascii(bytes)) return bytes;
  converted = Received_Text(bytes);
  return converted;
}

std::string Received_Text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and break both the comparison
    // and the table index.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      out += c;
    else
      append_utf8(out, b < 0xA0 ? Cp1252_High[b - 0x80] : char16_t{b});
  }
  return out;
}

int32_t Char_Len(std::string_view utf8) {
  int32_t n = 0;
  // Continuation bytes have the form 10xxxxxx; skipping them counts each character once, at its
  // first byte.
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string Char_Left(std::string_view utf8, int32_t chars) {
  if (chars < 0) Fail("negative length");
  size_t i = 0;
  int32_t n = 0;
  for (; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      // Stops at the first byte of the character after the last wanted one, so that last one keeps
      // its continuation bytes: one character of "éa" is two bytes.
      if (n == chars) break;
      ++n;
    }
  }
  return std::string(utf8.substr(0, i));
}

}  // namespace ortlux
