/*
 * Rewrites the file URIs inside a JSON message with a translation the caller provides. rewriteURIs
 * returns a message without "file:" unchanged and otherwise runs Rewriter, a single-pass recursive
 * parser that checks the grammar while copying into out_. Strings that begin with "file:" after
 * unescaping go through translate_ and, when it returns a value, are written re-quoted. Objects
 * come out with members sorted by name and white space outside strings dropped, while numbers,
 * literals and untranslated strings keep their input text. The first grammar error ends the run
 * and reports its byte offset.
 */
#include "lsp/rewrite.hpp"

#include <algorithm>
#include <vector>

#include "base/json_format.hpp"

namespace tv::lsp {
namespace {

// Deep enough for any real message; a deeper one would only be an attack on the stack.
constexpr int kMaxDepth = 512;

// Encodes one code point as UTF-8. For example, U+00E9 is below 0x800, so it becomes 0xC3 0xA9.
void appendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Checks the grammar of one JSON value while writing it compactly to `out`, members in
// ascending order of their names, replacing the strings that begin with "file:" by their
// translation. Numbers and the other strings keep their literal text.
class Rewriter {
 public:
  Rewriter(std::string_view in, const Translation& translate) : in_(in), translate_(translate) {}

  Result<std::string> run() {
    out_.reserve(in_.size());
    skipSpace();
    TV_TRY(value(0));
    skipSpace();
    // Text after the one value, such as the second object in "{} {}", is an error.
    if (pos_ != in_.size()) return error("unexpected text after the value");
    return std::move(out_);
  }

 private:
  std::unexpected<Error> error(std::string_view what) const {
    return fail("invalid JSON at offset " + std::to_string(pos_) + ": " + std::string(what));
  }

  bool atEnd() const { return pos_ >= in_.size(); }
  char peek() const { return atEnd() ? '\0' : in_[pos_]; }

  // Only the four JSON white-space characters are skipped.
  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
      ++pos_;
  }

  Status value(int depth) {
    // depth grows by one per container level, which bounds the recursion.
    if (depth > kMaxDepth) return error("nested too deeply");
    switch (peek()) {
      case '{':
        return container(depth, '}', true);
      case '[':
        return container(depth, ']', false);
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      // Anything else is tried as a number, which reports "expected a value" when it has no
      // digits.
      default:
        return number();
    }
  }

  // Where one member landed in `out_`, and its name as the sort key.
  struct Member {
    std::string name;
    // Offsets into out_ that cover the name, the colon and the value, without the separating
    // comma.
    std::size_t begin, end;
  };

  Status container(int depth, char close, bool object) {
    // Both the opening and the closing bracket are copied from the input; `object` decides whether
    // member names are read.
    out_.push_back(in_[pos_++]);
    skipSpace();
    if (peek() == close) {
      out_.push_back(in_[pos_++]);
      return {};
    }
    std::vector<Member> members;
    for (;;) {
      // Each member's span starts after the comma written for the previous one.
      const std::size_t begin = out_.size();
      std::string name;
      if (object) {
        if (peek() != '"') return error("expected a member name");
        TV_TRY(string(&name));
        skipSpace();
        if (peek() != ':') return error("expected ':'");
        out_.push_back(in_[pos_++]);
        skipSpace();
      }
      TV_TRY(value(depth + 1));
      // name holds the translated text when the member name was a file URI, so sorting uses the
      // name as written out.
      if (object) members.push_back({std::move(name), begin, out_.size()});
      skipSpace();
      if (peek() == ',') {
        out_.push_back(in_[pos_++]);
        skipSpace();
        continue;
      }
      if (peek() == close) break;
      return error(object ? "expected ',' or '}'" : "expected ',' or ']'");
    }
    // Sorting runs only once the closing bracket is found and every span is complete; nested
    // objects were already sorted in place.
    if (object) sortMembers(members);
    out_.push_back(in_[pos_++]);
    return {};
  }

  // Rewrites the members just written in ascending order of their names (bytes of the decoded,
  // translated names); members of one name keep their order.
  void sortMembers(std::vector<Member>& members) {
    auto byName = [](const Member& a, const Member& b) { return a.name < b.name; };
    // An object already in order is left as written.
    if (std::is_sorted(members.begin(), members.end(), byName)) return;
    // Everything from the first member to the end of out_ belongs to this object's members, since
    // its closing brace is not written yet.
    const std::size_t from = members.front().begin;
    std::stable_sort(members.begin(), members.end(), byName);
    std::string sorted;
    sorted.reserve(out_.size() - from);
    for (const Member& m : members) {
      if (!sorted.empty()) sorted.push_back(',');
      // The members are joined again with commas; for example, {"b":1,"a":2} becomes
      // {"a":2,"b":1}.
      sorted.append(out_, m.begin, m.end - m.begin);
    }
    out_.replace(from, std::string::npos, sorted);
  }

  Status literal(std::string_view word) {
    if (in_.substr(pos_, word.size()) != word) return error("unknown literal");
    out_.append(word);
    pos_ += word.size();
    return {};
  }

  Status number() {
    const std::size_t start = pos_;
    auto digits = [&] {
      const std::size_t from = pos_;
      while (!atEnd() && peek() >= '0' && peek() <= '9')
        ++pos_;
      return pos_ > from;
    };
    // A leading zero takes no more digits, so in "01" only "0" is read and the caller then rejects
    // the "1".
    if (peek() == '-') ++pos_;
    if (peek() == '0') {
      ++pos_;
    } else if (!digits()) {
      return error("expected a value");
    }
    if (peek() == '.') {
      ++pos_;
      if (!digits()) return error("bad number");
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!digits()) return error("bad number");
    }
    out_.append(in_.substr(start, pos_ - start));  // the literal text, never reformatted
    return {};
  }

  Status hex4(unsigned& cp) {
    if (pos_ + 4 > in_.size()) return error("bad \\u escape");
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = in_[pos_++];
      cp <<= 4;
      if (c >= '0' && c <= '9')
        cp |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        cp |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        cp |= static_cast<unsigned>(c - 'A' + 10);
      else
        return error("bad \\u escape");
    }
    return {};
  }

  // Copies a string literal, or its translation when it is a file URI; `text`, when given,
  // receives the string's value as written out.
  Status string(std::string* text = nullptr) {
    const std::size_t start = pos_++;
    std::string decoded;
    for (;;) {
      if (atEnd()) return error("unterminated string");
      const char c = in_[pos_++];
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20) return error("control character in a string");
      if (c != '\\') {
        decoded.push_back(c);
        continue;
      }
      if (atEnd()) return error("unterminated string");
      const char e = in_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          decoded.push_back(e);
          break;
        case 'b':
          decoded.push_back('\b');
          break;
        case 'f':
          decoded.push_back('\f');
          break;
        case 'n':
          decoded.push_back('\n');
          break;
        case 'r':
          decoded.push_back('\r');
          break;
        case 't':
          decoded.push_back('\t');
          break;
        case 'u': {
          unsigned cp = 0;
          TV_TRY(hex4(cp));
          if (cp >= 0xD800 && cp <= 0xDBFF && in_.substr(pos_, 2) == "\\u") {
            const std::size_t back = pos_;
            pos_ += 2;
            unsigned low = 0;
            TV_TRY(hex4(low));
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // Otherwise the second escape is read again on its own in the next round.
              pos_ = back;
            }
          }
          if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // a lone surrogate
          appendUtf8(decoded, cp);
          break;
        }
        default:
          return error("bad escape");
      }
    }
    // The test is on the decoded text, so a prefix written with escapes also counts.
    if (decoded.starts_with("file:")) {
      // When translate_ returns nothing, the original text is kept.
      if (auto translated = translate_(decoded)) {
        json::appendQuoted(out_, *translated);
        if (text) *text = std::move(*translated);
        return {};
      }
    }
    // Untranslated strings are copied byte for byte, original escapes included.
    out_.append(in_.substr(start, pos_ - start));
    if (text) *text = std::move(decoded);
    return {};
  }

  std::string_view in_;
  const Translation& translate_;
  std::size_t pos_ = 0;
  std::string out_;
};

}  // namespace

Result<std::string> rewriteURIs(std::string_view message, const Translation& translate) {
  // Without "file:" there is nothing to translate, so the message is returned unparsed, even when
  // it is not valid JSON.
  if (message.find("file:") == std::string_view::npos) return std::string(message);
  return Rewriter(message, translate).run();
}

}  // namespace tv::lsp
