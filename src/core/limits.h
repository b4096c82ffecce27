#pragma once

// The sizes the canvas, the page store and the settings block agree on.
inline constexpr int kMaxCanvasLines = 1500;
inline constexpr int kMaxPages = 9;
