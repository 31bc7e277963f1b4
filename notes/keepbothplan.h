#pragma once

#include "io/textfile.h"

#include <QByteArray>
#include <QList>

#include <optional>

// How an edited note is saved when its file may hold someone else's text by now: that text is
// never written over. It goes first into a free note file, and only then does the user's text
// take the note's own file; with no free note file, the user's note waits unsaved.
namespace KeepBoth {

struct Plan
{
    enum class Step {
        WriteOwn,       // nothing of anyone else's is in the file: write the user's text
        OtherTextFirst, // put the file's bytes into otherSlot's file, then write the user's text
        NoFreeSlot,     // leave the file as it is and the note unsaved
    };
    Step step = Step::WriteOwn;
    int otherSlot = 0;

    friend bool operator==(const Plan &, const Plan &) = default;
};

// known: what the program last read from the note's file or wrote to it (nothing when it has
// never looked: the file was missing or empty then, as New only opens such notes). now: what
// the file holds now. ownBytes: the user's text as the file would hold it. freeSlots: the
// notes, in order, that are not on the screen and whose file is missing or holds no text.
Plan plan(const std::optional<TextFile::ReadResult> &known, const TextFile::ReadResult &now,
          const QByteArray &ownBytes, const QList<int> &freeSlots);

} // namespace KeepBoth
