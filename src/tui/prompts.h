#pragma once
// The questions asked on the status line: a line of text, a choice among
// named options, yes or no.

// Reads a line of at most `max` characters (at most 200) into `buffer`,
// which holds max + 1. Editing starts empty. 1 on Enter; 0 on Esc, with
// the buffer emptied.
int prompt_text(const char* prompt, char* buffer, int max);

// One option of a choice. `column` and `width` are filled in by
// prompt_choice: the label's offset in the option area and its length.
struct ChoiceOption {
    const char* label;
    int value;
    int column = 0;
    int width = 0;
};

// Offers `count` options side by side after the prompt, starting on option
// `start`, at the write position (the start of the status line). 1 on
// Enter with `chosen` set to the option's index; 0 on Esc.
int prompt_choice(const char* prompt, ChoiceOption* options, int count, int start, int& chosen);

// "yes" or "no", starting on yes. 1 on Enter with `answer` 1 for yes and 0
// for no; 0 on Esc.
int prompt_yes_no(const char* prompt, int& answer);
