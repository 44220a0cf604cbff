#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::model3dmf {

enum class TokenKind : uint8_t { Open, Close, Bar, Number, Word, String, LabelDef, LabelRef, Hex };

struct Token {
    TokenKind kind = TokenKind::Word;
    uint32_t offset = 0; // into the text
    uint32_t length = 0;
    uint32_t line = 1;
    // Open: index of the matching Close, or the token count when the file ends first.
    uint32_t match = 0;
    double number = 0; // Number only
};

struct TokenList {
    std::string_view text;
    std::vector<Token> tokens;
    int strayCloses = 0;
    int unclosedOpens = 0;

    std::string_view Text(const Token& t) const { return text.substr(t.offset, t.length); }
    std::string_view Text(uint32_t index) const { return Text(tokens[index]); }
};

// Splits a text into tokens (comments and whitespace dropped) and pairs the parentheses. The text
// must outlive the list.
TokenList Tokenize(std::string_view text);

// Case-insensitive equality of ASCII text with a lower-case literal.
bool SameWord(std::string_view text, std::string_view lowerLiteral);

} // namespace platform::model3dmf
