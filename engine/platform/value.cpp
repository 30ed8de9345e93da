/*
 * Holds the out-of-line part of a tagged value. type_ decides which payload field counts: booleans
 * and integers share int_, while vectors and maps sit behind owning pointers. The conversions
 * switch on that tag and fall back to false, zero or empty, so callers need no type check first.
 * Copying and comparing recurse through nested containers.
 */
#include "engine/platform/value.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
// The const accessors return references, so the empty fallbacks need static storage rather than a
// temporary.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
}  // namespace

Value::Value(ValueVector v)
    : type_(Type::VECTOR), vector_(std::make_unique<ValueVector>(std::move(v))) {}

Value::Value(ValueMap v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(std::move(v))) {}

// The owning pointers cannot be copied, so nested containers are cloned; the element copies come
// back through this constructor, level by level.
Value::Value(const Value& o)
    : type_(o.type_), int_(o.int_), double_(o.double_), string_(o.string_) {
    if (o.vector_) {
        vector_ = std::make_unique<ValueVector>(*o.vector_);
    }
    if (o.map_) {
        map_ = std::make_unique<ValueMap>(*o.map_);
    }
}

// The copy is finished before the old content is released. That matters when o is an element
// inside this value, as in assigning a vector's own first child to it, and it leaves the value
// unchanged if copying throws.
Value& Value::operator=(const Value& o) {
    if (this != &o) {
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Value::~Value() = default;

bool Value::asBool() const {
    switch (type_) {
        case Type::BOOLEAN:
        case Type::INTEGER:
            return int_ != 0;
        case Type::DOUBLE:
            return double_ != 0.0;
        case Type::STRING:
            // The match is exact and case-sensitive: "0" and "false" give false, but "0.0" and
            // "False" give true.
            return !(string_.empty() || string_ == "0" || string_ == "false");
        default:
            return false;
    }
}

int Value::asInt() const {
    return static_cast<int>(asInt64());
}

int64_t Value::asInt64() const {
    switch (type_) {
        case Type::BOOLEAN:
        case Type::INTEGER:
            return int_;
        case Type::DOUBLE:
            // The cast drops the fraction towards zero, so -2.7 becomes -2.
            return static_cast<int64_t>(double_);
        case Type::STRING:
            // Parsing stops at the first character that does not fit: "12abc" gives 12, "3.9"
            // gives 3 and "abc" gives 0.
            return std::strtoll(string_.c_str(), nullptr, 10);
        default:
            return 0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

double Value::asDouble() const {
    switch (type_) {
        case Type::BOOLEAN:
        case Type::INTEGER:
            return static_cast<double>(int_);
        case Type::DOUBLE:
            return double_;
        case Type::STRING:
            return std::strtod(string_.c_str(), nullptr);
        default:
            return 0.0;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::BOOLEAN:
            return int_ ? "true" : "false";
        case Type::INTEGER:
            return std::to_string(int_);
        case Type::DOUBLE: {
            char buf[64];
            // Seventeen significant digits let a double be read back unchanged, at the price of
            // longer text: 0.1 prints as 0.10000000000000001.
            std::snprintf(buf, sizeof(buf), "%.17g", double_);
            return buf;
        }
        case Type::STRING:
            return string_;
        default:
            return {};
    }
}

const ValueVector& Value::asValueVector() const {
    return type_ == Type::VECTOR ? *vector_ : kEmptyVector;
}

const ValueMap& Value::asValueMap() const {
    return type_ == Type::MAP ? *map_ : kEmptyMap;
}

// Unlike the const overload, this one modifies the value: a string or number held before is
// discarded, so that the caller can append straight away.
ValueVector& Value::asValueVector() {
    if (type_ != Type::VECTOR) {
        *this = Value(ValueVector{});
    }
    return *vector_;
}

ValueMap& Value::asValueMap() {
    if (type_ != Type::MAP) {
        *this = Value(ValueMap{});
    }
    return *map_;
}

// The tags must agree before payloads are compared, so integer 1 equals neither true nor 1.0,
// although the conversions would make them alike.
bool Value::operator==(const Value& o) const {
    if (type_ != o.type_) {
        return false;
    }
    switch (type_) {
        case Type::NONE:
            return true;
        case Type::BOOLEAN:
        case Type::INTEGER:
            return int_ == o.int_;
        case Type::DOUBLE:
            return double_ == o.double_;
        case Type::STRING:
            return string_ == o.string_;
        case Type::VECTOR:
            return *vector_ == *o.vector_;
        case Type::MAP:
            return *map_ == *o.map_;
    }
    return false;
}

}  // namespace engine
