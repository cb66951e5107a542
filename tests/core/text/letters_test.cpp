/*
 * Runs a table of single code points through letterCase and scriptOf, which both get the same code
 * point, so each row pins the two answers together. They are independent: a character can have a
 * script without being a letter, as '5' does in Latin.
 */
#include "text/letters.h"

#include <gtest/gtest.h>

using namespace carrytune;

TEST(letters_test, TellsLettersTheirCaseAndScript) {
    struct LetterCaseRow {
        char32_t cp;
        LetterCase letter;
        Script script;
    };
    const auto upper = LetterCase::Upper, lower = LetterCase::Lower, caseless = LetterCase::Caseless,
               none = LetterCase::NotALetter;
    // The signs × and ÷ stand among the accented Latin-1 letters, so a plain range check would
    // take them for letters. ª and ƒ are letters here but count as neither upper nor lower, while
    // 中 is expected as no letter at all.
    for (const auto& c : std::vector<LetterCaseRow>{
             {U'A', upper, Script::Latin},     {U'z', lower, Script::Latin},
             {U'5', none, Script::Latin},      {U'É', upper, Script::Latin},
             {U'ß', lower, Script::Latin},     {U'×', none, Script::Latin},
             {U'÷', none, Script::Latin},      {U'¤', none, Script::Latin},
             {U'ª', caseless, Script::Latin},  {U'Ł', upper, Script::Latin},
             {U'ł', lower, Script::Latin},     {U'Ž', upper, Script::Latin},
             {U'ž', lower, Script::Latin},     {U'ő', lower, Script::Latin},
             {U'Ÿ', upper, Script::Latin},     {U'ƒ', caseless, Script::Latin},
             {U'Ạ', upper, Script::Latin},     {U'ạ', lower, Script::Latin},
             {U'Ω', upper, Script::Greek},     {U'ώ', lower, Script::Greek},
             {U'Ж', upper, Script::Cyrillic},  {U'ж', lower, Script::Cyrillic},
             {U'Ё', upper, Script::Cyrillic},  {U'ё', lower, Script::Cyrillic},
             {U'Ґ', upper, Script::Cyrillic},  {U'ґ', lower, Script::Cyrillic},
             {U'א', caseless, Script::Hebrew}, {U'ب', caseless, Script::Arabic},
             {U'ก', caseless, Script::Thai},   {U'№', none, Script::Other},
             {U'─', none, Script::Other},      {U'中', none, Script::Other},
         }) {
        // The cast makes a failure print the code point as a decimal number, 1046 for Ж.
        EXPECT_EQ(letterCase(c.cp), c.letter) << static_cast<unsigned>(c.cp);
        EXPECT_EQ(scriptOf(c.cp), c.script) << static_cast<unsigned>(c.cp);
    }
}
