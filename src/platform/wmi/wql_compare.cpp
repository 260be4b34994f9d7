/*
 * Decides how one property value compares with one WQL operand, and whether a text value matches a
 * LIKE pattern. CompareWqlValue picks the comparison by the value's CIM type: integers, 64-bit
 * text and numeric operands are read as exact decimals, reals as doubles, booleans as 0 or 1, and
 * text goes through CompareText. It returns a sign, or no answer. WqlOrderSatisfies then turns
 * that sign into the result of an operator, and no answer makes every operator fail.
 */
#include "platform/wmi/wql_compare.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "util/string_utils.h"

namespace quenlar {

namespace {

// An exact decimal number, so that 64-bit values beyond a double's precision still compare
// correctly: digits of the whole part without leading zeros, of the fraction without trailing
// zeros.
struct TDecimal {
  bool Negative = false;
  std::string Whole;
  std::string Fraction;
};

// Accepts an optional sign, digits and an optional fraction, such as '-007.50', '5.' or '.5'; a
// lone sign, a lone point, exponents and any other character give no value. '-007.50' becomes
// Negative, Whole '7', Fraction '5'.
std::optional<TDecimal> ParseDecimal(std::string_view text) {
  TDecimal number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    number.Negative = text[i] == '-';
    ++i;
  }
  bool anyDigit = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    number.Whole += text[i++];
    anyDigit = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      number.Fraction += text[i++];
      anyDigit = true;
    }
  }
  if (!anyDigit || i != text.size()) return std::nullopt;
  number.Whole.erase(0, number.Whole.find_first_not_of('0'));
  std::size_t last = number.Fraction.find_last_not_of('0');
  number.Fraction.erase(last == std::string::npos ? 0 : last + 1);
  if (number.Whole.empty() && number.Fraction.empty()) number.Negative = false;
  return number;
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

// Without leading zeros a longer whole part is the larger one, and without trailing zeros the
// fractions compare as text: '25' comes before '5', as 0.25 < 0.5. For two negatives the result
// flips, so -3 against -12 gives 1.
int CompareDecimal(const TDecimal& a, const TDecimal& b) {
  if (a.Negative != b.Negative) return a.Negative ? -1 : 1;
  int magnitude = 0;
  if (a.Whole.size() != b.Whole.size()) {
    magnitude = a.Whole.size() < b.Whole.size() ? -1 : 1;
  } else if (int whole = a.Whole.compare(b.Whole); whole != 0) {
    magnitude = Sign(whole);
  } else {
    magnitude = Sign(a.Fraction.compare(b.Fraction));
  }
  return a.Negative ? -magnitude : magnitude;
}

// String operands are trimmed, so ' 42 ' compares as 42; TRUE and FALSE count as 1 and 0; NULL and
// property operands have no number.
std::optional<TDecimal> OperandAsDecimal(const TWqlOperand& operand) {
  switch (operand.Kind) {
    case TWqlOperand::TKind::Number:
      return ParseDecimal(operand.Text);
    case TWqlOperand::TKind::String:
      return ParseDecimal(Trim(operand.Text));
    case TWqlOperand::TKind::Boolean:
      return ParseDecimal(operand.Flag ? "1" : "0");
    default:
      return std::nullopt;
  }
}

std::optional<double> OperandAsDouble(const TWqlOperand& operand) {
  std::string text;
  switch (operand.Kind) {
    case TWqlOperand::TKind::Number:
      text = operand.Text;
      break;
    case TWqlOperand::TKind::String:
      text = Trim(operand.Text);
      break;
    case TWqlOperand::TKind::Boolean:
      return operand.Flag ? 1.0 : 0.0;
    default:
      return std::nullopt;
  }
  // from_chars refuses a leading '+', so '+2.5' is read as '2.5'.
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  // from_chars takes neither a lone sign nor "-.5"; the decimal check keeps out the rest.
  if (!ParseDecimal(text)) return std::nullopt;
  double result = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return result;
}

bool IsTextType(TCimType type) {
  return type == TCimType::String || type == TCimType::DateTime || type == TCimType::Reference;
}

// 64-bit values come as decimal text; a provider that filled in Int instead is taken as well.
std::string Text64(const TWmiValue& value) {
  return value.Text.empty() ? std::to_string(value.Int) : Trim(value.Text);
}

std::optional<int> CompareNumber(const std::string& valueText, const TWqlOperand& operand) {
  auto left = ParseDecimal(valueText);
  auto right = OperandAsDecimal(operand);
  if (!left || !right) return std::nullopt;
  return CompareDecimal(*left, *right);
}

// Accepts TRUE and FALSE, the strings 'true' or 'false' in any case, and numbers equal to 0 or 1
// ('1.0' or '-0' count); 2 or 'yes' give no answer. TRUE orders above FALSE: 1 - 0 = 1.
std::optional<int> CompareBoolean(bool value, const TWqlOperand& operand) {
  std::optional<bool> other;
  if (operand.Kind == TWqlOperand::TKind::Boolean) {
    other = operand.Flag;
  } else if (operand.Kind == TWqlOperand::TKind::String && SameText(Trim(operand.Text), "TRUE")) {
    other = true;
  } else if (operand.Kind == TWqlOperand::TKind::String && SameText(Trim(operand.Text), "FALSE")) {
    other = false;
  } else if (auto number = OperandAsDecimal(operand)) {
    if (number->Whole.empty() && number->Fraction.empty()) other = false;
    if (!number->Negative && number->Whole == "1" && number->Fraction.empty()) other = true;
  }
  if (!other) return std::nullopt;
  return static_cast<int>(value) - static_cast<int>(*other);
}

char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Matches one "[...]" set starting at pattern[at]; `end` gets the position after ']'. False
// with end = npos when the set is not closed (the '[' is then an ordinary character).
bool MatchSet(std::string_view pattern, std::size_t at, char c, std::size_t& end) {
  std::size_t i = at + 1;
  bool negate = i < pattern.size() && pattern[i] == '^';
  if (negate) ++i;
  bool found = false;
  std::size_t first = i;
  // A ']' right after '[' or '[^' is a member, not the close, so '[]a]' holds ']' and 'a'.
  while (i < pattern.size() && (pattern[i] != ']' || i == first)) {
    char low = Fold(pattern[i]);
    char high = low;
    // A '-' between two members makes a range, compared after folding: 'B' falls in '[a-c]'
    // because 'A' <= 'B' <= 'C'; a '-' just before ']' is a plain member.
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      high = Fold(pattern[i + 2]);
      i += 2;
    }
    if (Fold(c) >= low && Fold(c) <= high) found = true;
    ++i;
  }
  if (i >= pattern.size()) {
    end = std::string_view::npos;
    return false;
  }
  end = i + 1;
  return found != negate;
}

bool LikeAt(std::string_view text, std::size_t ti, std::string_view pattern, std::size_t pi) {
  while (pi < pattern.size()) {
    char p = pattern[pi];
    // A run of '%' counts as one; a trailing '%' matches the rest, and otherwise every split point
    // from ti to the end is tried, including the empty rest.
    if (p == '%') {
      while (pi < pattern.size() && pattern[pi] == '%') ++pi;
      if (pi == pattern.size()) return true;
      for (std::size_t k = ti; k <= text.size(); ++k) {
        if (LikeAt(text, k, pattern, pi)) return true;
      }
      return false;
    }
    if (ti >= text.size()) return false;
    if (p == '_') {
      ++pi;
    } else if (p == '[') {
      std::size_t end = 0;
      bool matched = MatchSet(pattern, pi, text[ti], end);
      if (end == std::string_view::npos) {
        if (text[ti] != '[') return false;
        ++pi;
      } else {
        if (!matched) return false;
        pi = end;
      }
    } else {
      if (Fold(p) != Fold(text[ti])) return false;
      ++pi;
    }
    ++ti;
  }
  // A match needs both the pattern and the text used up: 'Win%' matches 'windows', but 'Win_' does
  // not.
  return ti == text.size();
}

}  // namespace

std::optional<int> CompareWqlValue(const TWmiValue& value, const TWqlOperand& operand) {
  // Null values, arrays and a NULL operand give no answer, so 'Name = NULL' and 'Name <> NULL'
  // both fail.
  if (value.IsNull || value.IsArray || operand.Kind == TWqlOperand::TKind::Null) {
    return std::nullopt;
  }
  // A Char16 in the ASCII range, compared with a one-character string, compares as a letter
  // without case: 'a' equals 'A'.
  if (value.Type == TCimType::Char16 && operand.Kind == TWqlOperand::TKind::String &&
      operand.Text.size() == 1 && value.Int >= 0 && value.Int < 0x80) {
    return Sign(static_cast<int>(Fold(static_cast<char>(value.Int))) -
                static_cast<int>(Fold(operand.Text[0])));
  }
  if (IsIntegerCimType(value.Type)) return CompareNumber(std::to_string(value.Int), operand);
  if (value.Type == TCimType::SInt64 || value.Type == TCimType::UInt64) {
    return CompareNumber(Text64(value), operand);
  }
  if (value.Type == TCimType::Real32 || value.Type == TCimType::Real64) {
    auto other = OperandAsDouble(operand);
    if (!other || std::isnan(value.Real) || std::isnan(*other)) return std::nullopt;
    return (value.Real > *other) - (value.Real < *other);
  }
  if (value.Type == TCimType::Boolean) return CompareBoolean(value.Bool, operand);
  if (IsTextType(value.Type)) {
    // Text compares with a string or with the text of a number, so Name = 42 compares against
    // '42'; the result of CompareText is cut to -1, 0 or 1.
    if (operand.Kind != TWqlOperand::TKind::String && operand.Kind != TWqlOperand::TKind::Number) {
      return std::nullopt;
    }
    return Sign(CompareText(value.Text, operand.Text));
  }
  return std::nullopt;  // embedded objects
}

// Integers and 64-bit values become decimal text, reals fixed-notation text, booleans flags and
// text types strings; null, array, non-finite and object values stay default-constructed.
TWqlOperand WqlOperandFromValue(const TWmiValue& value) {
  TWqlOperand operand;
  if (value.IsNull || value.IsArray) return operand;
  if (IsIntegerCimType(value.Type)) {
    operand.Kind = TWqlOperand::TKind::Number;
    operand.Text = std::to_string(value.Int);
  } else if (value.Type == TCimType::SInt64 || value.Type == TCimType::UInt64) {
    operand.Kind = TWqlOperand::TKind::Number;
    operand.Text = Text64(value);
  } else if (value.Type == TCimType::Real32 || value.Type == TCimType::Real64) {
    if (!std::isfinite(value.Real)) return operand;
    // Fixed notation keeps the exact shortest digits, for example 1e20 as '100000000000000000000';
    // 400 characters hold the widest finite double.
    char buffer[400];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value.Real, std::chars_format::fixed);
    if (error != std::errc()) return operand;
    operand.Kind = TWqlOperand::TKind::Number;
    operand.Text.assign(buffer, end);
  } else if (value.Type == TCimType::Boolean) {
    operand.Kind = TWqlOperand::TKind::Boolean;
    operand.Flag = value.Bool;
  } else if (IsTextType(value.Type)) {
    operand.Kind = TWqlOperand::TKind::String;
    operand.Text = value.Text;
  }
  return operand;
}

// Without an order every operator is false, including <>; LIKE is never decided here, only in
// WqlLike.
bool WqlOrderSatisfies(TWqlOperator op, std::optional<int> order) {
  if (!order) return false;
  switch (op) {
    case TWqlOperator::Equal:
      return *order == 0;
    case TWqlOperator::NotEqual:
      return *order != 0;
    case TWqlOperator::Less:
      return *order < 0;
    case TWqlOperator::LessEqual:
      return *order <= 0;
    case TWqlOperator::Greater:
      return *order > 0;
    case TWqlOperator::GreaterEqual:
      return *order >= 0;
    case TWqlOperator::Like:
      return false;
  }
  return false;
}

bool WqlLike(const TWmiValue& value, const TWqlOperand& pattern) {
  if (value.IsNull || value.IsArray || !IsTextType(value.Type)) return false;
  if (pattern.Kind != TWqlOperand::TKind::String) return false;
  return LikeAt(value.Text, 0, pattern.Text, 0);
}

}  // namespace quenlar
