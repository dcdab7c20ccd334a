#include "lsp/rewrite.hpp"

#include "base/json_format.hpp"

namespace tv::lsp {
namespace {

// Deep enough for any real message; a deeper one would only be an attack on the stack.
constexpr int kMaxDepth = 512;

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

// Checks the grammar of one JSON value while copying it to `out`, replacing the strings that
// begin with "file:" by their translation.
class Rewriter {
 public:
  Rewriter(std::string_view in, const Translation& translate) : in_(in), translate_(translate) {}

  Result<std::string> run() {
    out_.reserve(in_.size());
    copySpace();
    TV_TRY(value(0));
    copySpace();
    if (pos_ != in_.size()) return error("unexpected text after the value");
    return std::move(out_);
  }

 private:
  std::unexpected<Error> error(std::string_view what) const {
    return fail("invalid JSON at offset " + std::to_string(pos_) + ": " + std::string(what));
  }

  bool atEnd() const { return pos_ >= in_.size(); }
  char peek() const { return atEnd() ? '\0' : in_[pos_]; }

  void copySpace() {
    const std::size_t start = pos_;
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
      ++pos_;
    out_.append(in_.substr(start, pos_ - start));
  }

  Status value(int depth) {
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
      default:
        return number();
    }
  }

  Status container(int depth, char close, bool object) {
    out_.push_back(in_[pos_++]);
    copySpace();
    if (peek() == close) {
      out_.push_back(in_[pos_++]);
      return {};
    }
    for (;;) {
      if (object) {
        if (peek() != '"') return error("expected a member name");
        TV_TRY(string());
        copySpace();
        if (peek() != ':') return error("expected ':'");
        out_.push_back(in_[pos_++]);
        copySpace();
      }
      TV_TRY(value(depth + 1));
      copySpace();
      if (peek() == ',') {
        out_.push_back(in_[pos_++]);
        copySpace();
        continue;
      }
      if (peek() == close) {
        out_.push_back(in_[pos_++]);
        return {};
      }
      return error(object ? "expected ',' or '}'" : "expected ',' or ']'");
    }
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

  // Copies a string literal, or its translation when it is a file URI.
  Status string() {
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
    if (decoded.starts_with("file:")) {
      if (auto translated = translate_(decoded)) {
        json::appendQuoted(out_, *translated);
        return {};
      }
    }
    out_.append(in_.substr(start, pos_ - start));
    return {};
  }

  std::string_view in_;
  const Translation& translate_;
  std::size_t pos_ = 0;
  std::string out_;
};

}  // namespace

Result<std::string> rewriteURIs(std::string_view message, const Translation& translate) {
  if (message.find("file:") == std::string_view::npos) return std::string(message);
  return Rewriter(message, translate).run();
}

}  // namespace tv::lsp
