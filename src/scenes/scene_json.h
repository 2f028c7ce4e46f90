// Inside the scene-file reader and writer: JSON values <-> the neutral FieldValue trees of
// platform/fields.h. JSON does not say whether [1, 2, 3] is a vector, a colour or a list, so
// reading walks the component's own field list and takes each JSON value as the kind that
// field is.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fields.h"
#include "scenes/json_document.h"

namespace scenes::detail {

// The writer's JSON (reading has its own parser, json_document.h); it keeps the order of keys as
// written, so written files keep fields in declaration order.
using Json = nlohmann::ordered_json;

// What a scene file may hold at most. Past these it is refused with a message that names the
// limit: reading stays linear in the file's size and its memory a small multiple of it.
inline constexpr size_t kMaxFileBytes = size_t{16} << 20;  // 16 MiB
inline constexpr int kMaxJsonDepth = 512;                  // JSON lists and objects inside each other
inline constexpr size_t kMaxNameBytes = 256;               // object names, tags, type names, JSON keys
inline constexpr size_t kMaxListItems = 100000;            // items of one JSON list
inline constexpr size_t kMaxComponents = 10000;            // components on one object
inline constexpr size_t kMaxObjects = 200000;              // objects of one file, templates included

// A piece of input as a message quotes it: whole when short, else its start and end around "..."
// (cut at whole UTF-8 characters), so a 2 MB name never makes a 4 MB message.
std::string Excerpt(std::string_view text, size_t keep = 60);

// How a value reads in a message: text "five", a whole number 12, a number 2.5, true, null,
// a list of 3 items, an object.
std::string DescribeJson(const Node& v);
// A value that is not a list or object as JSON writes it: null, true, 12, 2.5, "text".
std::string PlainJson(const Node& v);
// A text as JSON writes it, in quotes and escaped (bytes that are not UTF-8 shown as U+FFFD).
std::string JsonQuoted(std::string_view text);

// Pretty text with two-space indents; a list or object of plain values that fits in a short
// line stays on one line ([1.0, 2.0, 3.0]); numbers that came from 32-bit floats are written in
// their shortest form that reads back to the same float.
std::string PrintJson(const Json& v);

// Turns a reference written in the file into a RefValue for ReadFields. Returns false with a
// whole sentence in `problem` when the reference is malformed, names nothing, is ambiguous or
// names something the field cannot hold.
using ResolveJsonRef = std::function<bool(const Node& ref, const pw::RefType& type,
                                          pw::FieldValue::RefValue& out, std::string& problem)>;

// Takes the JSON object `fields` as the values of the field list `list` (a component's
// Fields). On the first fault returns false and fills `faultField` (e.g. "Slots[1].Target", empty
// for the object as a whole) and `faultText` (e.g. "expected a number, found text \"five\"").
// Array fields of the listed component are resized to the JSON list's length on the way.
// `onCopies` hears of every count of copies a field states (pw::FieldBounds::Copying) whose
// reference names something: the count, the reference and the count's field path.
using CopiesFound =
    std::function<void(int32_t count, const pw::FieldValue::RefValue& of, const std::string& field)>;
bool ShapeFields(const Node& fields, const std::function<void(pw::FieldVisitor&)>& list,
                 const ResolveJsonRef& resolve, pw::FieldValue& out, std::string& faultField,
                 std::string& faultText, const CopiesFound& onCopies = {});

// The JSON form of a value written by WriteFields. `refToJson` writes a present reference.
Json ValueToJson(const pw::FieldValue& v,
                 const std::function<Json(const pw::FieldValue::RefValue&)>& refToJson);

// Reads a whole file. Messages begin with `shownAs` (the name the caller knows the file by) and
// name `path` too when it differs.
bool ReadTextFile(const std::string& path, const std::string& shownAs, std::string& text, std::string& error);

}  // namespace scenes::detail
