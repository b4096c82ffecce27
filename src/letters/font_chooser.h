#pragma once

// Ctrl+L: the block-letter font chooser, a full-screen dialog drawn with the
// shared console pieces (so every display shows it): the fonts found
// (letters/font_catalogue.h) with their type and file, the text to try them
// with (typed in place; Backspace takes a character back) and that text set
// in the selected font below, live. Up/Down (PgUp/PgDn, Home/End) choose a
// font, Tab steps an outline font's style, Enter starts the letters with the
// font chosen (letters/letter_tool.h), Esc leaves.
void chooseLetterFont();
