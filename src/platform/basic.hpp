#pragma once
// Numbers, texts and failed steps as the whole program uses them.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ortlux {

// A step that cannot be carried out (a conversion out of range, a piece of text
// with a start below 1, ...). Callers that trap failures skip the step; its
// target keeps its previous value.
class StepFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const char* why);

// Runs a step and skips it when it fails. Nothing but StepFailed is caught:
// any other exception is a bug and must surface.
template <class Step>
void Skip_Failed(Step&& step) {
  try {
    step();
  } catch (const StepFailed&) {
  }
}

// A condition that fails to evaluate enters its branch as if it held.
template <class Cond>
bool Holds_Or_Failed(Cond&& cond) {
  try {
    return cond();
  } catch (const StepFailed&) {
    return true;
  }
}

// Leading blanks, an optional sign, digits with "." as the only decimal point and
// an optional exponent (E or D, as the writer produces for very large or small
// values); stops at the first character that cannot continue the number. A text
// with no number in front reads 0. Fails when the number is too large for a double;
// one too small for it reads 0.
double Parse_Number(std::string_view text);

// Halves go to the even neighbour, as every stored whole number does. Fails outside
// the target's range (and for NaN).
int16_t Round_Even16(double v);
int32_t Round_Even32(double v);

// Storing into a single-precision field: fails when the value does not fit, so no
// infinity or NaN is ever stored.
float To_Single(double v);
// A double that must be finite to be stored.
double To_Double(double v);

// A field that may be empty or hold a number of a kind; the kind is the one last
// stored and decides how many digits Format_Number writes. Empty reads 0.
class Value {
 public:
  enum class Kind { Empty, Int16, Int32, Single, Double };

  Value() = default;
  static Value Int16(int16_t v) { return Value(Kind::Int16, v); }
  static Value Int32(int32_t v) { return Value(Kind::Int32, v); }
  // These check the range: storing a value that does not fit fails.
  static Value Single(double v) { return Value(Kind::Single, To_Single(v)); }
  static Value Double(double v) { return Value(Kind::Double, To_Double(v)); }

  Kind kind() const { return kind_; }
  bool empty() const { return kind_ == Kind::Empty; }
  double num() const { return v_; }
  friend bool operator==(const Value& a, const Value& b) { return a.kind_ == b.kind_ && a.v_ == b.v_; }

 private:
  Value(Kind k, double v) : kind_(k), v_(v) {}
  Kind kind_ = Kind::Empty;
  double v_ = 0;
};

// A leading blank before a value that is not negative, "-" before a negative one,
// "." as the decimal point, no trailing zeros; up to 7 significant digits for single
// precision, 15 for double; an exponent form ("1.5E+20") for very large or small values.
std::string Format_Number(double v);
std::string Format_Number(float v);
std::string Format_Number(int32_t v);
std::string Format_Number(const Value& v);  // empty: " 0"
// A text holding a number (a two-digit satellite field) is written as that number;
// a text without one reads 0.
std::string Format_Text(std::string_view text);
// Files take numbers without the leading blank.
std::string Without_Blank(std::string s);

// 1-based text operations over bytes (one character per byte, as RxBuffer holds them).
// InStr: the first position at or after start where find begins, 0 when none;
// a start below 1 fails.
int32_t InStr(int32_t start, std::string_view text, std::string_view find);
// Mid: a start below 1 or a negative length fails; a piece reaching past the end stops there.
std::string Mid(std::string_view text, int32_t start, int32_t length);
std::string Mid(std::string_view text, int32_t start);
std::string Left(std::string_view text, int32_t length);
std::string Right(std::string_view text, int32_t length);
int32_t Len(std::string_view text);

// Received bytes as caption text (UTF-8): every byte one character, read as
// Windows-1252, so ASCII stays as it is and 0x80 to 0xFF never merge into fewer
// characters or turn into a replacement sign. No two byte texts give the same caption.
std::string Received_Text(std::string_view bytes);
// No byte above 0x7F: the text shows as it is, as everything a receiver normally sends.
bool Is_Ascii(std::string_view bytes);
// Received bytes as a caption shows them: ASCII as it is, without a copy; otherwise
// Received_Text, kept in converted.
std::string_view Shown_Received(const std::string& bytes, std::string& converted);

// Captions and paths are UTF-8: where characters are counted, count characters.
int32_t Char_Len(std::string_view utf8);
std::string Char_Left(std::string_view utf8, int32_t chars);

}  // namespace ortlux
