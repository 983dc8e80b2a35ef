#pragma once
// The dialog table: lines from "Data/Dialogs.xml" appended to the game database's dialogs,
// after any lines that "gamedata.bin" brought for the same id.

#include <functional>
#include <string>

// Text services the loader uses. Start-up connects them to the text database (upper-casing
// through its table, and the lookup of "Group.Key" text ids). Until then upper-casing uses
// the C library's towupper per character and texts are kept as written.
struct DialogTextFunctions {
  std::function<std::wstring(const std::wstring&)> ToUpper;
  std::function<std::wstring(const std::wstring&)> GetTextById;
};
void SetDialogTextFunctions(DialogTextFunctions functions);

// Start-up step: loads "Data/Dialogs.xml".
void LoadDialogTable();
// Loads one dialog file. A file that cannot be read or parsed adds nothing (a parse error is
// reported); a conversion error ends the file, keeping the lines before it. A missing
// attribute reads as empty.
void LoadDialogFile(const std::string& path);
