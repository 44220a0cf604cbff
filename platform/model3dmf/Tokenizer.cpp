/*
 * Splits 3DMF text into tokens in one pass over the bytes. A 256-entry table sorts each byte into
 * whitespace, one of five special characters, or plain. Each run of plain bytes becomes one token,
 * classed as label definition, label reference, hex, number or word, with numbers converted here.
 * Comments are dropped, quoted strings become single tokens, and parentheses are paired through a
 * stack of Open token indices. The current line is counted as it goes and stored in every token
 * for diagnostics.
 */
#include "platform/model3dmf/Tokenizer.h"

#include <array>
#include <charconv>
#include <cmath>

namespace platform::model3dmf {

namespace {

// Plain is zero, so every byte MakeClasses does not set, including all bytes above 0x7F, is Plain.
enum CharClass : uint8_t { Plain, Space, Special };

constexpr std::array<uint8_t, 256> MakeClasses() {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c <= 0x20; ++c)
        classes[c] = Space;
    classes[0x7F] = Space;
    for (char c : {'(', ')', '|', '"', '#'})
        classes[static_cast<unsigned char>(c)] = Special;
    return classes;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

uint8_t ClassOf(char c) {
    return kClasses[static_cast<unsigned char>(c)];
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Most numbers in a model are indices or short decimals. With at most 15 digits both the digits and
// the power of ten are exact doubles, so one division rounds correctly.
bool ParseShortDecimal(const char* first, const char* last, double& value) {
    // Example "-12.50": the sign is taken off, digits become 1250 with count 4 and fraction 2, so
    // value is 1250 / 1e2 = 12.5, then -12.5. "7." divides by 1e0; "." alone has no digit and
    // fails; an exponent such as "1e5" fails here and goes on to from_chars.
    const bool negative = *first == '-';
    if (negative)
        ++first;
    int64_t digits = 0;
    int count = 0;
    int fraction = -1; // digits after the point, -1 before it
    for (const char* p = first; p != last; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + (*p - '0');
            if (++count > 15)
                return false;
            if (fraction >= 0)
                ++fraction;
        } else if (*p == '.' && fraction < 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    // Count is at most 15, so fraction is too and the index stays inside the 16-entry table.
    value = static_cast<double>(digits) / kPowersOfTen[fraction > 0 ? fraction : 0];
    if (negative)
        value = -value;
    return true;
}

// Numbers in C syntax only: from_chars alone would also take "nan", "inf" and hex floats.
bool ParseNumber(std::string_view word, double& value) {
    const char* first = word.data();
    const char* last = first + word.size();
    // from_chars does not accept a leading '+', so it is skipped here; "+-1" is refused so a word
    // cannot carry two signs.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-')
            return false;
    }
    if (first == last)
        return false;
    if (ParseShortDecimal(first, last, value))
        return true;
    const char lead = *first;
    // Refusing letters up front keeps "nan" and "inf" from being read as numbers.
    if (!(lead == '-' || lead == '.' || (lead >= '0' && lead <= '9')))
        return false;
    // The same for "-inf" and "-nan": a '-' must be followed by a digit or a point.
    if (lead == '-' && first + 1 != last &&
        !(first[1] == '.' || (first[1] >= '0' && first[1] <= '9')))
        return false;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // Trailing characters, as in "1.5f" or "12abc", make the whole word a Word.
    if (end != last)
        return false;
    // Example: "1e-400" has "e-" and reads as 0, while "1e400" has none and is no number.
    if (error == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is no number.
        for (const char* p = first; p + 1 < last; ++p) {
            if ((*p == 'e' || *p == 'E') && p[1] == '-') {
                value = 0;
                return true;
            }
        }
        return false;
    }
    return error == std::errc() && std::isfinite(value);
}

// Label and hex suffixes are tested before numbers, so "12:" is a LabelDef and "0x1F" is Hex
// rather than a number that from_chars would stop after "0". A lone ":" or ">" falls through to
// the later tests.
TokenKind Classify(std::string_view word, double& number) {
    if (word.size() > 1 && word.back() == ':')
        return TokenKind::LabelDef;
    if (word.size() > 1 && word.back() == '>')
        return TokenKind::LabelRef;
    if (word.size() > 1 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        return TokenKind::Hex;
    if (ParseNumber(word, number))
        return TokenKind::Number;
    return TokenKind::Word;
}

} // namespace

// Only text is lowered, so the literal must already be lower case; bytes outside A to Z compare
// unchanged.
bool SameWord(std::string_view text, std::string_view lowerLiteral) {
    if (text.size() != lowerLiteral.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerLiteral[i])
            return false;
    }
    return true;
}

TokenList Tokenize(std::string_view text) {
    TokenList list;
    list.text = text;
    // Rough guess: model texts run to about one token per five bytes.
    list.tokens.reserve(text.size() / 5 + 16);
    std::vector<uint32_t> openStack;

    const size_t size = text.size();
    size_t i = 0;
    uint32_t line = 1;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;

    // Each token records the line in effect when it is pushed; the string case relies on this.
    auto push = [&](TokenKind kind, size_t start, size_t end, double number = 0) {
        Token t;
        t.kind = kind;
        t.offset = static_cast<uint32_t>(start);
        t.length = static_cast<uint32_t>(end - start);
        t.line = line;
        t.number = number;
        list.tokens.push_back(t);
    };

    while (i < size) {
        const char c = text[i];
        switch (ClassOf(c)) {
        case Space:
            // CR, LF and CR LF each end one line.
            if (c == '\n' || (c == '\r' && (i + 1 >= size || text[i + 1] != '\n')))
                ++line;
            ++i;
            continue;
        case Special:
            break;
        default: {
            const size_t start = i;
            // A word also ends at any special character, so "a(b" gives a word, an Open and a
            // word, and "abc#x" gives "abc" and then a comment.
            while (i < size && ClassOf(text[i]) == Plain)
                ++i;
            double number = 0;
            const TokenKind kind = Classify(text.substr(start, i - start), number);
            push(kind, start, i, number);
            continue;
        }
        }

        if (c == '#') {
            // The line break is left in place for the Space case to count.
            while (i < size && text[i] != '\n' && text[i] != '\r')
                ++i;
        } else if (c == '"') {
            const size_t start = i;
            const uint32_t startLine = line;
            ++i;
            while (i < size && text[i] != '"') {
                // A backslash skips the next character, so an escaped quote does not end the
                // string; a newline inside still advances the line.
                if (text[i] == '\\' && i + 1 < size)
                    ++i;
                if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= size || text[i + 1] != '\n')))
                    ++line;
                ++i;
            }
            // An unterminated string runs to the end of the text; the token spans both quotes when
            // they are there.
            i = i < size ? i + 1 : size;
            const uint32_t endLine = line;
            // The string token gets the line it started on, and counting then carries on from its
            // end.
            line = startLine;
            push(TokenKind::String, start, i);
            line = endLine;
        } else if (c == '(') {
            // Pushed before the Open itself, so the stored value is the Open's own index.
            openStack.push_back(static_cast<uint32_t>(list.tokens.size()));
            push(TokenKind::Open, i, i + 1);
            ++i;
        } else if (c == ')') {
            if (openStack.empty()) {
                // A stray ')' still becomes a Close token; only the count records that it had no
                // partner.
                ++list.strayCloses;
            } else {
                // The size before the push is the index the Close is about to get.
                list.tokens[openStack.back()].match = static_cast<uint32_t>(list.tokens.size());
                openStack.pop_back();
            }
            push(TokenKind::Close, i, i + 1);
            ++i;
        } else { // '|'
            push(TokenKind::Bar, i, i + 1);
            ++i;
        }
    }

    const auto count = static_cast<uint32_t>(list.tokens.size());
    // Opens left at the end point one past the last token, which callers treat as "file ended
    // first".
    for (uint32_t open : openStack)
        list.tokens[open].match = count;
    list.unclosedOpens = static_cast<int>(openStack.size());
    return list;
}

} // namespace platform::model3dmf
