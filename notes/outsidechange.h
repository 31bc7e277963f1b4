#pragma once

#include "io/textfile.h"

#include <optional>

// What a note does when another program (a sync client, another computer's Pinlets, an
// editor) changed its file while Pinlets runs. Decided from what is on the screen and what the
// file holds, with no window and no file touched, so every case can be looked at on its own.
namespace OutsideChange {

enum class Step {
    Nothing,      // leave the note and its record as they are
    ShowFileText, // the shown note takes the file's new text, and counts it as read
    OpenNote,     // a note not on the screen opens with the file's text, as at start-up
    CloseNote,    // the shown note closes: its file is gone and nothing of it was typed here
};

struct SlotNow
{
    bool shown = false;
    // The user changed the note's text since it was read or saved.
    bool edited = false;
    // What the program last knew the file to hold (read, or written, by itself); nothing when
    // it never looked, which counts as a missing file.
    std::optional<TextFile::ReadResult> known;
    // What the file holds now.
    TextFile::ReadResult file;
};

Step stepFor(const SlotNow &slot);

} // namespace OutsideChange
