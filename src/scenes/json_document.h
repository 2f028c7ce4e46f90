// The scene reader's own JSON parser and the compact tree it reads into. One pass over the text,
// no value copied that the text already holds (a string without escapes is a view of the text),
// every limit of scene_json.h checked on the way, and the messages of a fault worded and placed
// as JSON readers commonly word them ("line 3, column 18: syntax error while parsing object key -
// unexpected '}'; expected string literal"). Comments (`//`, `/* */`) are allowed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scenes::detail {

// One JSON value. A member of an object carries its key; the items of a list and the members of
// an object lie side by side, so a value's children are a plain range.
class Node {
public:
    enum class Kind : uint8_t { Null, Bool, Unsigned, Integer, Float, String, Array, Object };

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool is_boolean() const { return kind_ == Kind::Bool; }
    bool is_number() const {
        return kind_ == Kind::Unsigned || kind_ == Kind::Integer || kind_ == Kind::Float;
    }
    bool is_number_integer() const { return kind_ == Kind::Unsigned || kind_ == Kind::Integer; }
    bool is_number_unsigned() const { return kind_ == Kind::Unsigned; }
    bool is_number_float() const { return kind_ == Kind::Float; }
    bool is_string() const { return kind_ == Kind::String; }
    bool is_array() const { return kind_ == Kind::Array; }
    bool is_object() const { return kind_ == Kind::Object; }
    bool is_structured() const { return is_array() || is_object(); }

    // Items of a list, members of an object; 0 for any other value.
    size_t size() const { return is_structured() ? count_ : 0; }
    bool empty() const { return size() == 0; }
    const Node& operator[](size_t i) const { return first_[i]; }
    const Node* begin() const { return is_structured() ? first_ : nullptr; }
    const Node* end() const { return begin() + size(); }
    // The member of that key, or end().
    const Node* find(std::string_view key) const;
    // A member's key (empty for a list's items and the top).
    std::string_view key() const { return {key_, keyBytes_}; }

    bool boolean() const { return b_; }
    uint64_t unsignedValue() const { return u_; }
    int64_t integer() const { return kind_ == Kind::Unsigned ? static_cast<int64_t>(u_) : i_; }
    double number() const;  // any number, as a double
    std::string_view text() const { return kind_ == Kind::String ? std::string_view(text_, count_) : ""; }
    std::string str() const { return std::string(text()); }

private:
    friend class JsonParser;
    // 32 bytes: a file of many small values takes a small multiple of its size.
    union {
        bool b_;
        uint64_t u_ = 0;
        int64_t i_;
        double d_;
        const char* text_;   // a string's bytes (`count_` of them)
        const Node* first_;  // a list's items, an object's members (`count_` of them)
    };
    const char* key_ = "";
    uint32_t count_ = 0;
    uint32_t keyBytes_ = 0;
    Kind kind_ = Kind::Null;
};

// A parsed text: the tree and the room it takes. Views into the text it was parsed from, which
// must outlive it.
class JsonDocument {
public:
    const Node& root() const { return root_; }

private:
    friend class JsonParser;
    Node root_;
    std::vector<std::unique_ptr<Node[]>> blocks_;
    std::deque<std::string> decoded_;  // strings with escapes, as they read
};

// Parses `text`; on a fault returns false with `place` ("line 3, column 7", or "at
// objects[2].components[0]" for a limit met inside the tree, "the top level" at the top) and
// `problem` ("not valid JSON: ...", "not a valid scene: ...").
bool ParseJsonDocument(std::string_view text, JsonDocument& out, std::string& place, std::string& problem);

}  // namespace scenes::detail
