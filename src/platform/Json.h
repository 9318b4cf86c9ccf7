// JSON through nlohmann/json, for every file and report the program reads or writes in
// it. Objects keep their keys in order (TJson is the ordered kind): what is written comes
// out in the order the code sets it, and a reader sees a file's own order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kadrograf {

using TJson = nlohmann::ordered_json;

// The text of Value, indented by two spaces, ending in a newline. Bytes of a string that
// are not well-formed UTF-8 become U+FFFD (one for each malformed sequence), so that a
// name holding any byte still gives valid JSON.
std::string JsonText(const TJson& Value);

// Text as a JSON string in ASCII (quotes, escapes, \uXXXX), to name a key or a value in
// a message.
std::string JsonQuoted(const std::string& Text);

// The deepest arrays and objects may nest in a document: far past any description or
// sprite sheet, and a bound on the memory a small text of brackets asks for (each level
// is a value of its own, some 70 bytes for a byte of text).
constexpr uint32_t MaxJsonDepth = 64;

// Text as a document. Raises EFormatError saying where the text stops being JSON
// (which includes strings that are not UTF-8 and numbers past a double's range), and
// for arrays and objects nested deeper than MaxJsonDepth, before they are built.
TJson ParseJson(std::string_view Text);

// A value of a parsed document with its path there ("frames[\"a\"].frame.x"), which
// names it in the EFormatError each reading raises when the value is missing or not of
// the kind asked for. The document must outlive it.
struct TJsonAt {
    const TJson* Value;
    std::string Where;  // empty for the document itself

    explicit TJsonAt(const TJson& Document) : Value(&Document) {}
    TJsonAt(const TJson& Value, std::string Where) : Value(&Value), Where(std::move(Where)) {}

    // The member Key of this object.
    TJsonAt Member(const char* Key) const;
    // The member Key of this object, or nothing when it has none.
    std::optional<TJsonAt> OptionalMember(const char* Key) const;
    // The members of this object, in the document's order.
    std::vector<std::pair<std::string, TJsonAt>> Members() const;
    // The elements of this array.
    std::vector<TJsonAt> Elements() const;

    std::string String() const;
    bool Bool() const;
    uint32_t Unsigned() const;  // a whole number from 0 to 2^32 - 1
    int32_t Integer() const;    // a whole number within 32 bits
    double Number() const;      // any number (parsing refuses one past a double's range)
};

}  // namespace kadrograf
