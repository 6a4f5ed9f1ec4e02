// What vesk-sim prints of the game: object lines, the status, the dump.
#pragma once

#include <string>
#include <vector>

namespace vesk {

class TComponent;
class TForm1;

// "NAME CLASS parent=... rect=... ..." for any component of the window.
std::string ObjectLine(const TComponent& component);
// The five status lines.
std::vector<std::string> StatusLines(const TForm1& form);
// Every panel with its objects, then the window's own controls and timers.
std::vector<std::string> DumpLines(const TForm1& form);
// A text as a quoted value with C escapes.
std::string Quoted(const std::string& text);

}  // namespace vesk
