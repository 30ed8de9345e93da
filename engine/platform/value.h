#pragma once
// A small dynamic value: what property lists and similar documents decode to.
// Maps and vectors are deep-copied with the value.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, DOUBLE, STRING, VECTOR, MAP };

    Value() = default;
    explicit Value(bool v) : type_(Type::BOOLEAN), int_(v ? 1 : 0) {}
    explicit Value(int v) : type_(Type::INTEGER), int_(v) {}
    explicit Value(int64_t v) : type_(Type::INTEGER), int_(v) {}
    explicit Value(double v) : type_(Type::DOUBLE), double_(v) {}
    explicit Value(float v) : type_(Type::DOUBLE), double_(v) {}
    explicit Value(const char* v) : type_(Type::STRING), string_(v ? v : "") {}
    explicit Value(std::string v) : type_(Type::STRING), string_(std::move(v)) {}
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    Value(const Value& o);
    Value(Value&& o) noexcept = default;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept = default;
    ~Value();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    // Conversions are lenient: numbers from numeric strings, strings from
    // numbers, false/0/empty for what does not convert.
    bool asBool() const;
    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // An empty container when the value is of another type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();  // converts a non-vector value into an empty vector
    ValueMap& asValueMap();        // converts a non-map value into an empty map

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    Type type_ = Type::NONE;
    int64_t int_ = 0;
    double double_ = 0.0;
    std::string string_;
    std::unique_ptr<ValueVector> vector_;
    std::unique_ptr<ValueMap> map_;
};

}  // namespace engine
