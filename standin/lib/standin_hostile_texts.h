#pragma once

#include <QString>

class StandinDb;

// The hostile account (--hostile-texts): every text the stand-in serves to the demo account
// (script, folder, category and official-speech titles and descriptions, interaction lines, the
// nickname, course titles) holds what text from outside may hold, to show that the program
// takes all of it as text: markup that Qt would read as an image of /dev/zero, tags and
// entities, "&", emoji, right-to-left text, line breaks and 10,000 characters.
class StandinHostileTexts {
public:
    static constexpr qsizetype kLength = 10000;

    // The hostile text with `name` inside, so that texts stay apart: exactly kLength characters.
    static QString text(const QString &name);
    // Rewrites those texts of the seeded database.
    static void apply(StandinDb &db);
};
