#pragma once
// Small text helpers of the prompts and the data panels.

// Lower-cases `text` in place (C locale).
void lower_case(char* text);
// Copies `text` into `dest` (which holds max + 1) without leading and
// trailing spaces, though never below one character, cut to `max`.
void trim_copy(char* dest, const char* text, int max);
