#pragma once
// The two drawing controls as components of the program: their versions in the component
// table (so the start-up check finds them installed) and their house styles.

class TUIFrameCtrl;
class TUIGraphCtrl;

// The versions the controls report.
inline constexpr const char* FrameControlVersion = "1.3.6.2";
inline constexpr const char* GraphControlVersion = "1.3.4.1";

// Registers "UIFrame" and "UIGraph" with their class identifiers in the component table;
// the shell's start-up step.
void RegisterDrawingControls();
void UnregisterDrawingControls();

// The frame's title block in Arial 10 pt regular: style flag on, TextFont and font object.
void ApplyFrameControlStyle(TUIFrameCtrl& frame);
// The canvas in the current palette: background Base, foreground and border Text, grid the
// disabled Text, ruler background Button, ruler foreground ButtonText.
void ApplyGraphControlSystemColors(TUIGraphCtrl& graph);
// The drawing area's own colours: a light blue grid on a pale yellow background.
void ApplyDrawingAreaColors(TUIGraphCtrl& graph);
