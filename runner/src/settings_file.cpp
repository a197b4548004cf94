#include "runner/settings_file.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace daytrigger::runner {

namespace {

constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool StartsName(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool ContinuesName(char c) { return StartsName(c) || (c >= '0' && c <= '9'); }

// What sh makes of an unquoted byte of a word that is not plain text.
std::optional<std::string> UnquotedSyntax(char c) {
  switch (c) {
    case '$':
      return "sh would expand the $ in the value";
    case '`':
      return "sh would run the command between the backquotes";
    case ';':
    case '&':
    case '|':
    case '<':
    case '>':
    case '(':
    case ')':
      return std::string("sh would run or redirect something at the unquoted \"") + c + "\"";
    case '\0':
      return "the line holds a NUL byte, which sh cannot keep in a value";
    default:
      return std::nullopt;
  }
}

// The value as the line writes it, what a file of NAME=VALUE lines meant
// before it was read as sh: the rest of the line, blanks at its end left
// out, one pair of quotes around it removed.
std::string LiteralRest(std::string_view rest) {
  while (!rest.empty() && IsBlank(rest.back())) {
    rest.remove_suffix(1);
  }
  if (rest.size() >= 2 && (rest.front() == '"' || rest.front() == '\'') && rest.back() == rest.front()) {
    rest = rest.substr(1, rest.size() - 2);
  }
  return std::string(rest);
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  ParsedSettings Read() {
    while (!stopped_) {
      SkipBlanks();
      if (AtEnd()) {
        break;
      }
      if (Peek() == '\n') {
        Advance();
      } else if (Peek() == '#') {
        SkipToLineEnd();
      } else {
        ReadAssignment();
      }
    }
    return std::move(parsed_);
  }

 private:
  [[nodiscard]] bool AtEnd() const { return position_ >= text_.size(); }
  [[nodiscard]] char Peek(std::size_t ahead = 0) const {
    return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
  }
  [[nodiscard]] bool HasAhead(std::size_t ahead) const { return position_ + ahead < text_.size(); }
  void Advance() {
    if (text_[position_] == '\n') {
      ++line_;
    }
    ++position_;
  }
  // Outside single quotes a backslash before a line end joins the lines.
  void SkipJoinedLines() {
    while (Peek() == '\\' && HasAhead(1) && Peek(1) == '\n') {
      Advance();
      Advance();
    }
  }
  void SkipBlanks() {
    SkipJoinedLines();
    while (!AtEnd() && IsBlank(Peek())) {
      Advance();
      SkipJoinedLines();
    }
  }
  void SkipToLineEnd() {
    while (!AtEnd() && Peek() != '\n') {
      Advance();
    }
  }
  [[nodiscard]] std::string_view RestOfLine(std::size_t from) const {
    const std::size_t end = text_.find('\n', from);
    return text_.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
  }

  void Refuse(std::int32_t line, std::string reason, std::string suggestion) {
    parsed_.refusals.push_back({line, std::move(reason), std::move(suggestion)});
  }

  void ReadAssignment() {
    const std::int32_t line = line_;
    const std::size_t start = position_;
    while (!AtEnd() && ContinuesName(Peek())) {
      Advance();
    }
    const std::string_view name = text_.substr(start, position_ - start);
    if (name.empty() || !StartsName(name.front()) || Peek() != '=') {
      Refuse(line, "\"" + std::string(RestOfLine(start)) + "\" is not NAME=VALUE: sh would run it as a command", "");
      SkipToLineEnd();
      return;
    }
    Advance();  // the =
    const std::size_t valueStart = position_;
    // What to write instead; none for a line that holds a NUL byte, which no
    // value can.
    const auto suggestion = [&] {
      const std::string rest = LiteralRest(RestOfLine(valueStart));
      return rest.find('\0') != std::string::npos ? std::string() : std::string(name) + "=" + SingleQuoted(rest);
    };
    std::string value;
    if (const auto refused = ReadWord(value)) {
      // After a quote that is never closed, what was meant is not known.
      Refuse(line, *refused, stopped_ ? std::string() : suggestion());
      SkipToLineEnd();
      return;
    }
    SkipBlanks();
    if (!AtEnd() && Peek() != '\n' && Peek() != '#') {
      const std::string rest(RestOfLine(position_));
      if (const auto equals = rest.find('='); equals != std::string::npos && equals > 0 && StartsName(rest.front()) &&
                                              rest.find_first_not_of(kNameCharacters) == equals) {
        Refuse(line, "one NAME=VALUE a line: \"" + rest + "\" goes on a line of its own", "");
      } else {
        Refuse(line, "sh would run \"" + rest + "\" as a command, with " + std::string(name) + " set for it alone",
               suggestion());
      }
      SkipToLineEnd();
      return;
    }
    SkipToLineEnd();  // a comment, or nothing
    parsed_.assignments.push_back({std::string(name), std::move(value), line});
  }

  // One word, up to an unquoted blank or line end; what sh would do with it
  // instead of taking it as text, if anything.
  std::optional<std::string> ReadWord(std::string& value) {
    bool tildeExpands = true;  // at the start of the value and after an unquoted ':'
    for (;;) {
      SkipJoinedLines();
      if (AtEnd() || IsBlank(Peek()) || Peek() == '\n') {
        return std::nullopt;
      }
      const char c = Peek();
      if (c == '~' && tildeExpands) {
        return "sh would expand the unquoted ~ to a home directory";
      }
      tildeExpands = c == ':';
      if (c == '\'') {
        if (auto refused = ReadSingleQuoted(value)) {
          return refused;
        }
      } else if (c == '"') {
        if (auto refused = ReadDoubleQuoted(value)) {
          return refused;
        }
      } else if (c == '\\') {
        Advance();
        if (!AtEnd()) {
          value += Peek();
          Advance();
        } else {
          value += '\\';
        }
      } else if (auto syntax = UnquotedSyntax(c)) {
        return syntax;
      } else {
        value += c;
        Advance();
      }
    }
  }

  std::optional<std::string> ReadSingleQuoted(std::string& value) {
    const std::int32_t opened = line_;
    Advance();
    const std::size_t close = text_.find('\'', position_);
    if (close == std::string_view::npos) {
      stopped_ = true;
      return "the ' opened on line " + std::to_string(opened) + " is never closed";
    }
    while (position_ < close) {
      value += Peek();
      Advance();
    }
    Advance();
    return std::nullopt;
  }

  std::optional<std::string> ReadDoubleQuoted(std::string& value) {
    const std::int32_t opened = line_;
    Advance();
    for (;;) {
      if (AtEnd()) {
        stopped_ = true;
        return "the \" opened on line " + std::to_string(opened) + " is never closed";
      }
      const char c = Peek();
      if (c == '"') {
        Advance();
        return std::nullopt;
      }
      if (c == '$' || c == '`' || c == '\0') {
        return UnquotedSyntax(c);
      }
      if (c == '\\' && HasAhead(1)) {
        const char next = Peek(1);
        if (next == '$' || next == '`' || next == '"' || next == '\\') {
          Advance();
          value += next;
          Advance();
          continue;
        }
        if (next == '\n') {
          Advance();
          Advance();
          continue;
        }
      }
      value += c;
      Advance();
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
  std::int32_t line_ = 1;
  bool stopped_ = false;  // after a quote that is never closed nothing can be read
  ParsedSettings parsed_;
};

}  // namespace

ParsedSettings ParseSettings(std::string_view text) { return Reader(text).Read(); }

std::string SingleQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace daytrigger::runner
