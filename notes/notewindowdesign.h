#pragma once

#include <QColor>

// The fixed design of the ten note windows, in twips. The windows form a grid filled column
// by column (1 to 3, 4 to 6, 7 to 9) with window 10 alone at the top of a fourth column.
struct NoteWindowDesign
{
    int left;
    int top;
    int width;
    int height;
    int deleteLeft; // the Delete button's left edge
    bool greyFrame; // window 10's frame line is grey, the others use the window-text colour
    bool padButton; // window 1's Delete button wears the pad colour

    // The push-pin stands 360 twips left of the Delete button in every window.
    constexpr int pictureLeft() const { return deleteLeft - 360; }
};

namespace NoteDesign {

inline constexpr QColor greyFrameColour{128, 128, 128};

// The parts shared by every window, in twips from the window's top left corner.
inline constexpr int textLeft = 120, textTop = 240, textWidth = 2775, textHeight = 1575;
inline constexpr int deleteTop = 0, deleteWidth = 615, deleteHeight = 255;
inline constexpr int frameWidth = 3015, frameHeight = 1935;

// The design of window 1 to 10.
const NoteWindowDesign &forSlot(int slot);

} // namespace NoteDesign
