/*
 * Turns JSON text into a tree of nodes owned by a document, or into a place and a message saying
 * why it can't. The lexer reads one token at a time into shared fields, and a recursive-descent
 * parser asks for the next token and acts on it. Finished values wait on one scratch stack until
 * their list or object closes, then move side by side into blocks of the document. Strings without
 * escapes are not copied, so their nodes and keys point into the text, which has to outlive them.
 * Faults travel as exceptions inside the parser and come out as a false return.
 */
#include "scenes/json_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "scenes/scene_json.h"

namespace scenes::detail {

// A linear search through the members. A node that is no object and a key that isn't there both
// give end(), so a caller tests the result against end() before reading it.
const Node* Node::find(std::string_view key) const {
    if (!is_object()) return end();
    for (const Node* n = begin(); n != end(); ++n)
        if (n->key() == key) return n;
    return end();
}

// Gives whichever numeric field the kind says was filled; any other kind, a string of digits
// included, gives 0. Whole numbers beyond 2^53 may be rounded, as a double holds 53 bits of
// precision.
double Node::number() const {
    switch (kind_) {
        case Kind::Unsigned:
            return static_cast<double>(u_);
        case Kind::Integer:
            return static_cast<double>(i_);
        case Kind::Float:
            return d_;
        default:
            return 0;
    }
}

namespace {

enum class Token {
    BeginArray,
    EndArray,
    BeginObject,
    EndObject,
    NameSeparator,
    ValueSeparator,
    String,
    Number,
    True,
    False,
    Null,
    ParseError,
    EndOfInput,
    LiteralOrValue,  // only as what was expected
    None,            // nothing in particular was expected
};

// The wording used in messages after "unexpected" and "expected".
const char* TokenName(Token t) {
    switch (t) {
        case Token::BeginArray:
            return "'['";
        case Token::EndArray:
            return "']'";
        case Token::BeginObject:
            return "'{'";
        case Token::EndObject:
            return "'}'";
        case Token::NameSeparator:
            return "':'";
        case Token::ValueSeparator:
            return "','";
        case Token::String:
            return "string literal";
        case Token::Number:
            return "number literal";
        case Token::True:
            return "true literal";
        case Token::False:
            return "false literal";
        case Token::Null:
            return "null literal";
        case Token::ParseError:
            return "<parse error>";
        case Token::EndOfInput:
            return "end of input";
        case Token::LiteralOrValue:
            return "'[', '{', or a literal";
        case Token::None:
            break;
    }
    return "<uninitialized>";
}

// Indexed by the character's code, so the order matters: code 9 gives "HT". An index has to be
// within 0 to 31.
const char* const kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                       "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                       "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                       "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// A fault found inside the parser: the place and the message, made once.
struct Stop {};

}  // namespace

// Good for one text: the position, the scratch stack and the current block all carry over from
// token to token and are not reset by Parse.
class JsonParser {
public:
    JsonParser(std::string_view text, JsonDocument& doc) : text_(text), doc_(doc) {}

    // On success the outputs `place` and `problem` are left alone; on failure the document's root
    // is, though blocks and decoded strings may already have been added to it. Exceptions other
    // than Stop pass through to the caller.
    bool Parse(std::string& place, std::string& problem) {
        try {
            NextIn("value", Token::None);
            ParseValue(Token::None);
            // One value makes a document, so anything after it but blanks and comments is a fault:
            // "1 2" stops at the 2.
            NextIn("value", Token::EndOfInput);
            if (token_ != Token::EndOfInput) SyntaxError("value", Token::EndOfInput);
            // Each closed list or object has taken its children off the stack, so the root is the
            // one node left.
            doc_.root_ = scratch_.back();
            return true;
        } catch (const Stop&) {
            place = place_;
            problem = problem_;
            return false;
        }
    }

private:
    // ---- the lexer ----------------------------------------------------------------------
    // `pos_` is how much of the text has been read; reading past its end counts one more, as
    // the end itself is read. Messages place a fault after the last character read.

    int Peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
    // Counts even at the end of the text, so after any call the last character read sits at `pos_
    // - 1`. String relies on this to cut off the quote or backslash it has just read.
    int Get() {
        const int c = Peek();
        ++pos_;
        return c;
    }
    // Takes back the latest Get, the end of the text included, since that was counted too.
    void Unget() { --pos_; }

    static bool Space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // Reads one token into `token_`, leaving its value in the string or number fields. Only NextIn
    // may call it, because that is where a LexFault is caught.
    void Next() {
        // Blank space is most of an indented file: skipped in a tight loop.
        while (pos_ < text_.size() && Space(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        int c = Get();
        while (true) {
            while (Space(c)) c = Get();
            // Comments count as blank space, several in a row too: after each one the loop skips
            // blanks again and looks for another slash.
            if (c != '/') break;
            Comment();
            c = Get();
        }
        switch (c) {
            case '[':
                token_ = Token::BeginArray;
                return;
            case ']':
                token_ = Token::EndArray;
                return;
            case '{':
                token_ = Token::BeginObject;
                return;
            case '}':
                token_ = Token::EndObject;
                return;
            case ':':
                token_ = Token::NameSeparator;
                return;
            case ',':
                token_ = Token::ValueSeparator;
                return;
            case 't':
                return Literal("rue", Token::True);
            case 'f':
                return Literal("alse", Token::False);
            case 'n':
                return Literal("ull", Token::Null);
            case '"':
                return String();
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                return Number();
            case -1:
            // A zero byte between tokens ends the input just as the real end does; inside a string
            // it is reported as a control character instead.
            case 0:
                token_ = Token::EndOfInput;
                return;
            default:
                LexError("invalid literal");
        }
    }

    // Called with the first slash already read. A line comment may end with the text, but a block
    // comment must be closed.
    void Comment() {
        switch (Get()) {
            case '/':
                while (true) {
                    const int c = Get();
                    if (c == '\n' || c == '\r' || c == -1 || c == 0) return;
                }
            case '*':
                while (true) {
                    const int c = Get();
                    if (c == -1 || c == 0) LexError("invalid comment; missing closing '*/'");
                    if (c == '*') {
                        if (Get() == '/') return;
                        Unget();
                    }
                }
            default:
                LexError("invalid comment; expecting '/' or '*' after '/'");
        }
    }

    // The first letter has been read by Next, so `rest` is the remainder of the word.
    void Literal(const char* rest, Token t) {
        for (const char* r = rest; *r; ++r)
            if (Get() != static_cast<unsigned char>(*r)) LexError("invalid literal");
        token_ = t;
    }

    // Checks the number's form by JSON's grammar, then picks the narrowest reading: unsigned,
    // signed for negative whole numbers, else double. The end is found with Peek, so the character
    // after the number stays unread for the next token.
    void Number() {
        const size_t start = pos_ - 1;
        tokenStart_ = start;
        bool isFloat = false;
        int c = static_cast<unsigned char>(text_[start]);
        auto digit = [](int d) { return d >= '0' && d <= '9'; };
        if (c == '-') {
            c = Get();
            if (!digit(c)) LexError("invalid number; expected digit after '-'");
        }
        // A leading zero stands alone. "07" therefore gives the number 0 and then the number 7,
        // which the parser refuses as an unexpected token.
        if (c != '0')
            while (digit(Peek())) Get();
        if (Peek() == '.') {
            Get();
            isFloat = true;
            if (!digit(Get())) LexError("invalid number; expected digit after '.'");
            while (digit(Peek())) Get();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            Get();
            isFloat = true;
            c = Get();
            if (c == '+' || c == '-') {
                if (!digit(Get())) LexError("invalid number; expected digit after exponent sign");
            } else if (!digit(c)) {
                LexError("invalid number; expected '+', '-', or digit after exponent");
            }
            while (digit(Peek())) Get();
        }
        const std::string_view number = text_.substr(start, pos_ - start);
        token_ = Token::Number;
        if (!isFloat) {
            const bool negative = number[0] == '-';
            uint64_t u = 0;
            bool fits = true;
            for (size_t i = negative ? 1 : 0; i < number.size() && fits; ++i) {
                const auto d = static_cast<uint64_t>(number[i] - '0');
                // Tests before multiplying, as unsigned overflow would wrap unnoticed. For
                // 18446744073709551615 the last step has u = 1844674407370955161 and d = 5, and
                // (max - 5) / 10 is just that, so it fits; with a last digit of 6 the bound drops
                // by one and it doesn't.
                if (u > (std::numeric_limits<uint64_t>::max() - d) / 10) fits = false;
                u = u * 10 + d;
            }
            if (fits && !negative) {
                numberKind_ = Node::Kind::Unsigned;
                unsignedValue_ = u;
                return;
            }
            // Negative numbers reach down to -2^63. Anything lower, such as -9223372036854775809,
            // falls through to the double.
            if (fits && u <= uint64_t{1} << 63) {
                numberKind_ = Node::Kind::Integer;
                // 2^63 has no positive int64_t to negate, so the lowest value is given directly.
                integerValue_ =
                    u == uint64_t{1} << 63 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(u);
                return;
            }
        }
        // A number with a fraction or an exponent, or a whole one past 64 bits.
        numberKind_ = Node::Kind::Float;
        if (ShortDecimal(number, floatValue_)) return;
        // strtod needs a terminated string, which a view into the text is not. A number too large
        // comes back infinite and is refused in ParseValue.
        const std::string copy(number);
        floatValue_ = std::strtod(copy.c_str(), nullptr);
    }

    // The exact double of a short decimal such as "-12.375" or "0.5e3": at most 15 significant
    // digits and a power of ten within 10^22, where one multiplication or division is exact
    // (the classic fast path). False for anything else, which strtod reads.
    static bool ShortDecimal(std::string_view t, double& out) {
        static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        size_t i = 0;
        const bool negative = t[0] == '-';
        if (negative) i = 1;
        uint64_t mantissa = 0;
        int digits = 0, scale = 0;
        bool leading = true;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            // Leading zeros don't count towards the 15 digits.
            if (leading && t[i] == '0') continue;
            leading = false;
            // Fifteen digits stay below 2^53, so the mantissa converts to a double exactly; a
            // longer one might not.
            if (++digits > 15) return false;
            mantissa = mantissa * 10 + static_cast<uint64_t>(t[i] - '0');
        }
        if (i < t.size() && t[i] == '.') {
            for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
                // Zeros right after the point still move the scale: "0.05" gets -1 for the zero
                // and -1 for the 5, giving 5 / 100.
                if (leading && t[i] == '0') {
                    --scale;
                    continue;
                }
                leading = false;
                if (++digits > 15) return false;
                mantissa = mantissa * 10 + static_cast<uint64_t>(t[i] - '0');
                --scale;
            }
        }
        if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            bool minus = false;
            if (t[i] == '+' || t[i] == '-') minus = t[i++] == '-';
            int e = 0;
            for (; i < t.size(); ++i) {
                // Stops a long exponent before `e` can overflow.
                if (e > 1000) return false;
                e = e * 10 + (t[i] - '0');
            }
            scale += minus ? -e : e;
        }
        double v = static_cast<double>(mantissa);
        // Zero is zero at whatever scale, so it skips the range test; the sign is still applied
        // below, which keeps "-0.0" negative.
        if (mantissa == 0) {
            v = 0;
        } else if (scale >= 0 && scale <= 22) {
            v *= kTens[scale];
        } else if (scale < 0 && scale >= -22) {
            v /= kTens[-scale];
        } else {
            return false;
        }
        out = negative ? -v : v;
        return true;
    }

    // Leaves in `string_` a view of the text itself when the string has no escapes. The first
    // escape starts a decoded copy in the document, and from then on plain runs and decoded
    // characters are appended in turn: for "ab\ncd" that is ab, the line feed, then cd.
    void String() {
        const size_t start = pos_;  // after the opening quote
        tokenStart_ = start - 1;
        std::string* decoded = nullptr;
        size_t plainFrom = start;  // the part not yet copied into `decoded`
        while (true) {
            // Plain printable ASCII runs are taken in a tight loop.
            while (pos_ < text_.size()) {
                const auto b = static_cast<unsigned char>(text_[pos_]);
                if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
                ++pos_;
            }
            const int c = Get();
            if (c == '"') break;
            // Has to come before the control character test: -1 is below 0x20 as well and would
            // index the names out of range.
            if (c == -1) LexError("invalid string: missing closing quote");
            if (c < 0x20) {
                char what[96];
                const char* also = c == 8    ? " or \\b"
                                   : c == 9  ? " or \\t"
                                   : c == 10 ? " or \\n"
                                   : c == 12 ? " or \\f"
                                   : c == 13 ? " or \\r"
                                             : "";
                std::snprintf(what, sizeof what,
                              "invalid string: control character U+%04X (%s) must be escaped to \\u%04X%s", c,
                              kControlNames[c], c, also);
                LexError(what);
            }
            if (c == '\\') {
                if (!decoded) {
                    doc_.decoded_.emplace_back();
                    decoded = &doc_.decoded_.back();
                }
                // The run ends before the backslash, which Get has just read.
                decoded->append(text_.substr(plainFrom, pos_ - 1 - plainFrom));
                Escape(*decoded);
                plainFrom = pos_;
                continue;
            }
            // Multi-byte characters are only checked here; their bytes stay part of the plain run
            // and are copied with it, if at all.
            if (c >= 0x80) Utf8(c);
        }
        token_ = Token::String;
        if (decoded) {
            decoded->append(text_.substr(plainFrom, pos_ - 1 - plainFrom));
            string_ = *decoded;
        } else {
            string_ = text_.substr(start, pos_ - 1 - start);
        }
    }

    // The rest of a UTF-8 character whose first byte was `c`.
    void Utf8(int c) {
        // The end of the text reads as -1, below every range, so a character cut short is a fault
        // too.
        auto next = [this](int lo, int hi) {
            const int b = Get();
            if (b < lo || b > hi) LexError("invalid string: ill-formed UTF-8 byte");
        };
        if (c >= 0xC2 && c <= 0xDF) {
            next(0x80, 0xBF);
        } else if (c == 0xE0) {
            // The narrower second byte shuts out longer encodings of characters that fit in two
            // bytes; after 0xF0 below, the same goes for those that fit in three.
            next(0xA0, 0xBF);
            next(0x80, 0xBF);
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            next(0x80, 0xBF);
            next(0x80, 0xBF);
        } else if (c == 0xED) {
            // A second byte from 0xA0 up would encode a surrogate, U+D800 to U+DFFF.
            next(0x80, 0x9F);
            next(0x80, 0xBF);
        } else if (c == 0xF0) {
            next(0x90, 0xBF);
            next(0x80, 0xBF);
            next(0x80, 0xBF);
        } else if (c >= 0xF1 && c <= 0xF3) {
            next(0x80, 0xBF);
            next(0x80, 0xBF);
            next(0x80, 0xBF);
        } else if (c == 0xF4) {
            // Anything higher would lie past U+10FFFF, the last code point.
            next(0x80, 0x8F);
            next(0x80, 0xBF);
            next(0x80, 0xBF);
        } else {
            LexError("invalid string: ill-formed UTF-8 byte");
        }
    }

    int HexQuad() {
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = Get();
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            if (d < 0) LexError("invalid string: '\\u' must be followed by 4 hex digits");
            v = v * 16 + d;
        }
        return v;
    }

    void Escape(std::string& out) {
        switch (Get()) {
            case '"':
                out += '"';
                return;
            case '\\':
                out += '\\';
                return;
            case '/':
                out += '/';
                return;
            case 'b':
                out += '\b';
                return;
            case 'f':
                out += '\f';
                return;
            case 'n':
                out += '\n';
                return;
            case 'r':
                out += '\r';
                return;
            case 't':
                out += '\t';
                return;
            case 'u':
                break;
            default:
                LexError("invalid string: forbidden character after backslash");
        }
        long cp = HexQuad();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (Get() != '\\' || Get() != 'u')
                LexError("invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF");
            const int low = HexQuad();
            if (low < 0xDC00 || low > 0xDFFF)
                LexError("invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            LexError("invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF");
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // ---- faults -------------------------------------------------------------------------

    // "line 3, column 7" after `read` characters (the end read counts one).
    std::string PlaceAfter(size_t read) const {
        // The count may run past the text once its end has been read. The clamp keeps the search
        // inside the text, while the column still uses the full count.
        const size_t end = std::min(read, text_.size());
        const size_t line = 1 + static_cast<size_t>(std::count(text_.begin(), text_.begin() + end, '\n'));
        // With nothing read, `end - 1` would wrap round and search the whole text.
        const size_t lineStart = end == 0 ? std::string_view::npos : text_.rfind('\n', end - 1);
        const size_t column = read - (lineStart == std::string_view::npos ? 0 : lineStart + 1);
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    // Leaves the message for NextIn, which knows what was being parsed and turns it into the full
    // report.
    [[noreturn]] void LexError(const std::string& message) {
        lexError_ = message;
        token_ = Token::ParseError;
        throw LexFault{};
    }
    struct LexFault {};

    // What was read since the last string or number began, control characters shown as <U+XXXX>.
    std::string LastRead() const {
        std::string out;
        const size_t end = std::min(pos_, text_.size());
        for (size_t i = tokenStart_; i < end; ++i) {
            const auto c = static_cast<unsigned char>(text_[i]);
            if (c < 0x20) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "<U+%.4X>", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    }

    // Builds the message from the current token: "[1 2]" gives "syntax error while parsing array -
    // unexpected number literal; expected ']'". The place and problem are stored before the throw,
    // as Stop carries nothing.
    [[noreturn]] void SyntaxError(const char* context, Token expected) {
        std::string text = std::string("syntax error while parsing ") + context + " - ";
        if (token_ == Token::ParseError) {
            text += lexError_ + "; last read: '" + Excerpt(LastRead(), 40) + "'";
        } else {
            text += std::string("unexpected ") + TokenName(token_);
        }
        if (expected != Token::None) text += std::string("; expected ") + TokenName(expected);
        place_ = PlaceAfter(pos_);
        problem_ = "not valid JSON: " + Excerpt(text, 240);
        throw Stop{};
    }

    // A limit met inside the tree, placed by its JSON path.
    [[noreturn]] void TreeFault(const std::string& text) {
        std::string path;
        // The innermost level is left out, so the path names the list or object holding the fault.
        // In {"a":[1,{"b":1,"b":2}]} the repeated key is placed at a[1]: `items` counts finished
        // items only, which makes it the index of the one being read.
        for (size_t i = 0; i + 1 < levels_.size(); ++i) {
            const Level& l = levels_[i];
            if (l.object) {
                path += (path.empty() ? "" : ".") + std::string(l.key);
            } else {
                path += "[" + std::to_string(l.items) + "]";
            }
        }
        place_ = path.empty() ? "the top level" : "at " + Excerpt(path, 120);
        problem_ = "not a valid scene: " + text;
        throw Stop{};
    }

    // ---- the parser ---------------------------------------------------------------------

    struct Level {
        bool object = false;
        size_t items = 0;       // of a list so far
        std::string_view key;   // of the member being read
        size_t firstChild = 0;  // in `scratch_`
        // Null until the object has 16 members; the set belongs to `sets_`.
        std::unordered_set<std::string_view>* keys = nullptr;
    };

    // Fetches the next token where `context` expects `expected`; a lexer fault is placed there.
    void NextIn(const char* context, Token expected) {
        try {
            Next();
        } catch (const LexFault&) {
            SyntaxError(context, expected);
        }
    }

    // Parses the value that starts with the current token and pushes it onto `scratch_`.
    void ParseValue(Token) {
        Node n;
        switch (token_) {
            case Token::BeginObject:
                return ParseObject();
            case Token::BeginArray:
                return ParseArray();
            case Token::String:
                n.kind_ = Node::Kind::String;
                // Pointer and length only: the bytes stay in the text or in the document's decoded
                // strings.
                n.text_ = string_.data();
                n.count_ = static_cast<uint32_t>(string_.size());
                break;
            case Token::Number:
                n.kind_ = numberKind_;
                if (numberKind_ == Node::Kind::Unsigned) {
                    n.u_ = unsignedValue_;
                } else if (numberKind_ == Node::Kind::Integer) {
                    n.i_ = integerValue_;
                } else {
                    // JSON has no infinity, so a number such as 1e999 is refused rather than
                    // stored as one.
                    if (!std::isfinite(floatValue_)) {
                        place_ = PlaceAfter(pos_);
                        problem_ =
                            "not valid JSON: " +
                            Excerpt("number overflow parsing '" +
                                        std::string(text_.substr(tokenStart_, pos_ - tokenStart_)) + "'",
                                    240);
                        throw Stop{};
                    }
                    n.d_ = floatValue_;
                }
                break;
            case Token::True:
            case Token::False:
                n.kind_ = Node::Kind::Bool;
                n.b_ = token_ == Token::True;
                break;
            case Token::Null:
                n.kind_ = Node::Kind::Null;
                break;
            default:
                // Also where a trailing comma in a list ends up: "[1,]" reports an unexpected ']'
                // where a value should be.
                SyntaxError("value", token_ == Token::ParseError ? Token::None : Token::LiteralOrValue);
        }
        Add(n);
    }

    // A value is done: it joins the list or object it is in.
    void Add(Node& n) {
        if (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.object) {
                n.key_ = level.key.data();
                n.keyBytes_ = static_cast<uint32_t>(level.key.size());
            } else {
                // Tested before the item is added, so a list of exactly the limit passes.
                if (level.items >= kMaxListItems)
                    TreeFault("a list of more than " + std::to_string(kMaxListItems) + " items");
                ++level.items;
            }
        }
        scratch_.push_back(n);
    }

    void Open(bool object) {
        // Besides limiting the tree, this bounds the recursion of ParseValue, which goes one level
        // deeper for each list or object opened.
        if (levels_.size() >= static_cast<size_t>(kMaxJsonDepth))
            TreeFault("the JSON is nested more than " + std::to_string(kMaxJsonDepth) + " levels deep");
        Level l;
        l.object = object;
        l.firstChild = scratch_.size();
        levels_.push_back(l);
    }

    // The children gathered since the level opened move into the document, side by side.
    void Close(Node::Kind kind) {
        Level level = levels_.back();
        const size_t count = scratch_.size() - level.firstChild;
        Node n;
        n.kind_ = kind;
        n.count_ = static_cast<uint32_t>(count);
        n.first_ = nullptr;
        if (count > 0) {
            Node* room = Room(count);
            std::copy(scratch_.begin() + static_cast<std::ptrdiff_t>(level.firstChild), scratch_.end(), room);
            n.first_ = room;
        }
        // Must follow the copy and precede Add, so that the finished node lands where its first
        // child was.
        scratch_.resize(level.firstChild);
        if (level.keys) {
            level.keys->clear();
            freeSets_.push_back(level.keys);
        }
        // Popped before Add, so that the node joins the level around it and takes that level's
        // key, not its own.
        levels_.pop_back();
        Add(n);
    }

    // Hands out `count` neighbouring nodes that never move, since growing the list of blocks moves
    // only the pointers to them. Small requests share a block; when too little is left, the rest
    // is given up and a new one begun.
    Node* Room(size_t count) {
        constexpr size_t kBlock = 4096;
        if (count > kBlock / 4) {  // a long list gets a block of its own
            doc_.blocks_.push_back(std::make_unique<Node[]>(count));
            return doc_.blocks_.back().get();
        }
        if (blockLeft_ < count) {
            doc_.blocks_.push_back(std::make_unique<Node[]>(kBlock));
            block_ = doc_.blocks_.back().get();
            blockLeft_ = kBlock;
        }
        Node* room = block_;
        block_ += count;
        blockLeft_ -= count;
        return room;
    }

    void Key() {
        Level& level = levels_.back();
        const std::string_view k = string_;
        if (k.size() > kMaxNameBytes)
            TreeFault("a key of " + std::to_string(k.size()) + " bytes (" + Excerpt(k, 40) +
                      "); no key of a scene file is longer than " + std::to_string(kMaxNameBytes));
        // Few keys: compared with the ones before; many: a hash set of them.
        const size_t members = scratch_.size() - level.firstChild;
        bool twice = false;
        // Below 16 members a plain scan needs no set. The 17th key is the first to use one, which
        // is then filled with the 16 before it.
        if (members < 16) {
            for (size_t i = level.firstChild; i < scratch_.size() && !twice; ++i)
                twice = scratch_[i].key() == k;
        } else {
            if (!level.keys) {
                if (freeSets_.empty()) {
                    sets_.emplace_back();
                    freeSets_.push_back(&sets_.back());
                }
                level.keys = freeSets_.back();
                freeSets_.pop_back();
            }
            // Empty means just borrowed, as Close clears a set before giving it back; afterwards
            // each key goes in by the insert below.
            if (level.keys->empty())
                for (size_t i = level.firstChild; i < scratch_.size(); ++i)
                    level.keys->insert(scratch_[i].key());
            twice = !level.keys->insert(k).second;
        }
        // The dump quotes and escapes the key for the message; its replace handler substitutes
        // ill-formed UTF-8 instead of throwing.
        if (twice)
            TreeFault("the key " + Json(Excerpt(k, 40)).dump(-1, ' ', false, Json::error_handler_t::replace) +
                      " appears twice in one JSON object (the second would silently replace the first)");
        level.key = k;
    }

    void ParseObject() {
        Open(true);
        NextIn("object key", Token::String);
        if (token_ == Token::EndObject) return Close(Node::Kind::Object);
        while (true) {
            // A closing brace is accepted only right after the opening one or after a value, so
            // the trailing comma in {"a":1,} is refused here.
            if (token_ != Token::String) SyntaxError("object key", Token::String);
            Key();
            NextIn("object separator", Token::NameSeparator);
            if (token_ != Token::NameSeparator) SyntaxError("object separator", Token::NameSeparator);
            NextIn("value", Token::None);
            ParseValue(Token::None);
            NextIn("object", Token::EndObject);
            if (token_ == Token::EndObject) return Close(Node::Kind::Object);
            if (token_ != Token::ValueSeparator) SyntaxError("object", Token::EndObject);
            NextIn("object key", Token::String);
        }
    }

    void ParseArray() {
        Open(false);
        NextIn("value", Token::None);
        if (token_ == Token::EndArray) return Close(Node::Kind::Array);
        while (true) {
            ParseValue(Token::None);
            NextIn("array", Token::EndArray);
            if (token_ == Token::EndArray) return Close(Node::Kind::Array);
            if (token_ != Token::ValueSeparator) SyntaxError("array", Token::EndArray);
            NextIn("value", Token::None);
        }
    }

    std::string_view text_;
    JsonDocument& doc_;
    size_t pos_ = 0;
    // Set by strings and numbers only, so after another kind of token it still marks the last of
    // those.
    size_t tokenStart_ = 0;
    Token token_ = Token::None;
    std::string lexError_;
    // Overwritten by the next string; what it views stays, which is why keys and nodes may keep
    // the pointer.
    std::string_view string_;
    Node::Kind numberKind_ = Node::Kind::Unsigned;
    uint64_t unsignedValue_ = 0;
    int64_t integerValue_ = 0;
    double floatValue_ = 0;
    std::vector<Node> scratch_;
    std::vector<Level> levels_;
    // A deque, because levels and `freeSets_` hold pointers to its sets and adding at the end
    // leaves those valid.
    std::deque<std::unordered_set<std::string_view>> sets_;
    std::vector<std::unordered_set<std::string_view>*> freeSets_;
    // The next free node of the shared block, with `blockLeft_` nodes remaining from there.
    Node* block_ = nullptr;
    size_t blockLeft_ = 0;
    std::string place_, problem_;
};

bool ParseJsonDocument(std::string_view text, JsonDocument& out, std::string& place, std::string& problem) {
    JsonParser parser(text, out);
    return parser.Parse(place, problem);
}

}  // namespace scenes::detail
