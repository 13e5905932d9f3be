// Error codes of compilation; ere_message gives their texts.
#pragma once

namespace ere {

enum Code : int {
    kNoError = 0,
    kOutOfMemory = 1,
    kUnfinishedGroup = 2,
    kUnexpectedRange = 3,
    kUnfinishedRange = 4,
    kUnfinishedClass = 5,
    kUnexpectedBracket = 6,
    kUnexpectedParen = 7,
    kUnexpectedQuestion = 8,
    kUnexpectedPlus = 9,
    kUnexpectedStar = 10,
    kUnexpectedBrace = 11,
    kUnexpectedCloseBrace = 12,
    kBadMinimum = 13,
    kBadMaximum = 14,
    kUnfinishedCount = 15,
    kBadCount = 16,
    kTooManyGroups = 17,
    kTooComplex = 18,
    kCollating = 19,
    kEquivalence = 20,
    kBadClassName = 21,
    kCodeCount = 22,
};

// Captures kept per level, and groups kept as captures in one pattern.
constexpr int kMaxCaptures = 9;
constexpr int kMaxGroups = 20;

} // namespace ere
