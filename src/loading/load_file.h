#pragma once
#include <string>
#include <string_view>
#include "core/canvas.h"

struct LoadContext;

// Loads a picture, palette or font file into the current page. A name with
// wildcards (and no directory) opens the file browser. The reader is chosen
// by the name's extension unless formatKey is given. A file that can be read
// loads whether or not it can be written. False when no file was read; a
// name that was refused (not found, a directory, unreadable, a reader's own
// refusal, a read error) gets one line saying why, and a cancelled browser
// none; a picture whose read failed part-way stays as far as it was read
// (see readIntoPage).
//
// A picture taller than the canvas is cut at its last line; the page is
// marked (its file's cut mark) and, with tellCut, a line after the next redraw
// says how many lines the file has, how many were loaded and that "MAX"
// gives room for more. The load is one of its own, or the one given, which
// then holds what the load found (why a file was refused, its picture's size).
bool loadFile(const std::string& name, std::string_view formatKey = {}, bool tellCut = true);
bool loadFile(LoadContext& load, const std::string& name, std::string_view formatKey = {}, bool tellCut = true);

// The reason a directory given as a file to load is refused.
inline constexpr const char* kDirectoryRefusal = "is a directory";
// The line for a named file that was not loaded, on the bottom prompt row
// until a key is pressed.
void reportLoadRefusal(const std::string& name, const std::string& reason);

// The part of loadFile after its checks of the name, as the load given: opens
// the file, runs the reader into doc (preparing it for a picture, and marking
// the page when the picture was cut) and closes it. interfaceGlyphs puts the
// program's glyphs 7, 8 and 9 into a font the file brought. doc is the
// editor's page or a conversion's document; the file's name, record, cut mark
// and XBin font go to doc's file. False when the file was not read (the
// load's refusal says why, when it was opened); a picture whose read failed
// part-way keeps what was read, under the file's name, marked as not read
// whole (its cut mark's readFailed).
bool readIntoPage(LoadContext& load, Document& doc, const std::string& name, std::string_view formatKey,
                  bool interfaceGlyphs);

// The file browser as the loader calls it: answers the chosen file name, or
// an empty text when the user left it without a choice. Set by the browser;
// while no browser is installed a wildcard name loads nothing.
extern std::string (*loadFileBrowser)();
