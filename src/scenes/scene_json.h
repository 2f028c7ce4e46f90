// Inside the scene-file reader and writer: JSON values <-> the neutral FieldValue trees of
// platform/fields.h. JSON does not say whether [1, 2, 3] is a vector, a colour or a list, so
// reading walks the component's own field list and takes each JSON value as the kind that
// field is.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/fields.h"

namespace scenes::detail {

// Keeps the order of keys as written, so faults are met in file order and written files keep
// fields in declaration order.
using Json = nlohmann::ordered_json;

// How a value reads in a message: text "five", a whole number 12, a number 2.5, true, null,
// a list of 3 items, an object.
std::string DescribeJson(const Json& v);

// Pretty text with two-space indents; a list or object of plain values that fits in a short
// line stays on one line ([1.0, 2.0, 3.0]); numbers that came from 32-bit floats are written in
// their shortest form that reads back to the same float.
std::string PrintJson(const Json& v);

// Turns a reference written in the file into a RefValue for ReadFields. Returns false with a
// whole sentence in `problem` when the reference is malformed, names nothing, is ambiguous or
// names something the field cannot hold.
using ResolveJsonRef = std::function<bool(const Json& ref, const pw::RefType& type,
                                          pw::FieldValue::RefValue& out, std::string& problem)>;

// Takes the JSON object `fields` as the values of the field list `list` (a component's
// Fields). On the first fault returns false and fills `faultField` (e.g. "Slots[1].Target", empty
// for the object as a whole) and `faultText` (e.g. "expected a number, found text \"five\"").
// Array fields of the listed component are resized to the JSON list's length on the way.
bool ShapeFields(const Json& fields, const std::function<void(pw::FieldVisitor&)>& list,
                 const ResolveJsonRef& resolve, pw::FieldValue& out, std::string& faultField,
                 std::string& faultText);

// The JSON form of a value written by WriteFields. `refToJson` writes a present reference.
Json ValueToJson(const pw::FieldValue& v,
                 const std::function<Json(const pw::FieldValue::RefValue&)>& refToJson);

// Reads a whole file. Messages begin with `shownAs` (the name the caller knows the file by) and
// name `path` too when it differs.
bool ReadTextFile(const std::string& path, const std::string& shownAs, std::string& text, std::string& error);

}  // namespace scenes::detail
