#pragma once

#include "platform/model3dmf/Tokenizer.h"
#include "platform/model3dmf/Tree.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace platform::model3dmf {

// Thrown by a Cursor when a body runs short or holds the wrong kind of token; the decoder of the
// object catches it and drops that object only.
struct Malformed {};

// Reads the data fields of one object body in order.
class Cursor {
public:
    Cursor(const TokenList& tokens, const Node& node)
        : mList(tokens), mAt(node.begin), mEnd(node.end) {}

    bool AtEnd() {
        SkipNested();
        return mAt >= mEnd;
    }
    // Tokens left, counting nested objects as their tokens: an upper bound for what follows.
    uint64_t Left() const { return mAt < mEnd ? mEnd - mAt : 0; }
    // Throws unless at least n more tokens can follow; call it before allocating for a count.
    void Need(uint64_t n) const {
        if (n > Left())
            throw Malformed{};
    }

    double Float() { return Take(TokenKind::Number).number; }
    std::array<double, 3> Point() {
        const double x = Float();
        const double y = Float();
        return {x, y, Float()};
    }
    // Integer syntax, or a float with an integral value as lenient writers put it.
    int64_t Int() {
        const double v = Float();
        if (!(v >= -9.0e18 && v <= 9.0e18) || v != std::trunc(v))
            throw Malformed{};
        return static_cast<int64_t>(v);
    }
    // A count: a non-negative integer.
    int64_t Count() {
        const int64_t n = Int();
        if (n < 0)
            throw Malformed{};
        return n;
    }
    // True/False, On/Off or 1/0.
    bool Bool();
    // A constant from the table (matched case-insensitively), or its number.
    uint32_t Enum(std::initializer_list<std::pair<std::string_view, uint32_t>> table);
    // Constants joined by "|".
    uint32_t Flags(std::initializer_list<std::pair<std::string_view, uint32_t>> table);
    std::string_view Word() { return mList.Text(Take(TokenKind::Word)); }
    std::string_view LabelRef() { return mList.Text(Take(TokenKind::LabelRef)); }
    TokenKind PeekKind() {
        SkipNested();
        if (mAt >= mEnd)
            throw Malformed{};
        return mList.tokens[mAt].kind;
    }

private:
    const Token& Take(TokenKind kind) {
        SkipNested();
        if (mAt >= mEnd || mList.tokens[mAt].kind != kind)
            throw Malformed{};
        return mList.tokens[mAt++];
    }
    // An object inside a data body ("Word ( ... )") is not data.
    void SkipNested() {
        const auto& tokens = mList.tokens;
        while (mAt < mEnd) {
            const TokenKind k = tokens[mAt].kind;
            if (k == TokenKind::Open)
                mAt = tokens[mAt].match + 1;
            else if (k == TokenKind::Word && mAt + 1 < mEnd &&
                     tokens[mAt + 1].kind == TokenKind::Open)
                mAt = tokens[mAt + 1].match + 1;
            else
                break;
        }
    }

    const TokenList& mList;
    uint32_t mAt;
    uint32_t mEnd;
};

inline bool Cursor::Bool() {
    return Enum({{"false", 0}, {"true", 1}, {"off", 0}, {"on", 1}}) != 0;
}

inline uint32_t Cursor::Enum(std::initializer_list<std::pair<std::string_view, uint32_t>> table) {
    SkipNested();
    if (mAt >= mEnd)
        throw Malformed{};
    const Token& t = mList.tokens[mAt];
    if (t.kind == TokenKind::Number) {
        const int64_t v = Int();
        for (const auto& entry : table) {
            if (entry.second == v)
                return entry.second;
        }
        throw Malformed{};
    }
    const std::string_view word = Word();
    for (const auto& entry : table) {
        if (SameWord(word, entry.first))
            return entry.second;
    }
    throw Malformed{};
}

inline uint32_t Cursor::Flags(std::initializer_list<std::pair<std::string_view, uint32_t>> table) {
    uint32_t flags = Enum(table);
    while (!AtEnd() && mList.tokens[mAt].kind == TokenKind::Bar) {
        ++mAt;
        flags |= Enum(table);
    }
    return flags;
}

} // namespace platform::model3dmf
