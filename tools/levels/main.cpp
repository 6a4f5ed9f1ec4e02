// vesk-levels: the one reader of the level description outside the game.
//
//   vesk-levels check DIR [PICTURES]        reads and checks the description in DIR
//   vesk-levels compile DIR PICTURES OUT    the same, then writes the records as C++
//
// Both run the game's own reader and a rehearsal of its applier, check the
// events against the window's handler table and the window's fields against
// the description, print each error as FILE:LINE: OBJECT: message on stderr
// and exit 1 when there is one. PICTURES defaults to DIR/pictures.
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/Vesk.h"
#include "levels/CompiledRecords.h"
#include "levels/Loader.h"
#include "platform/Properties.h"
#include "script/ScriptText.h"

namespace {

using namespace vesk;
namespace fs = std::filesystem;

struct Handler {
  PropKind kind;
  const char* name;
};

const std::vector<Handler>& WindowHandlers() {
  static const std::vector<Handler> handlers{
#define VESK_NOTIFY_HANDLER(Name) {PropKind::NotifyEvent, #Name},
#define VESK_BEFORE_FIGHT_HANDLER(Name) {PropKind::BeforeFightEvent, #Name},
#define VESK_KEY_HANDLER(Name) {PropKind::KeyEvent, #Name},
#include "game/Handlers.inc"
#undef VESK_NOTIFY_HANDLER
#undef VESK_BEFORE_FIGHT_HANDLER
#undef VESK_KEY_HANDLER
  };
  return handlers;
}

struct Field {
  const char* className;
  const char* name;
};

const std::vector<Field>& WindowFields() {
  static const std::vector<Field> fields{
#define VESK_FIELD(Class, Name) {#Class, #Name},
#include "game/Fields.inc"
#undef VESK_FIELD
  };
  return fields;
}

bool IsEvent(PropKind kind) {
  return kind == PropKind::NotifyEvent || kind == PropKind::BeforeFightEvent || kind == PropKind::KeyEvent;
}

// The file's bytes; `problem` says why it cannot be read ("Permission
// denied"), empty when it was read.
std::string ReadFile(const fs::path& path, std::string& problem) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    problem = errno ? std::strerror(errno) : "cannot be opened";
    return std::string();
  }
  problem.clear();
  try {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
  } catch (const std::ios_base::failure&) {
    // A read error of the file (the stream's buffer reports it so).
    problem = "a read error";
    return std::string();
  }
}

// Why `path` is no file to read, or nothing when it is one. Every question
// is asked with an error code, so a loop of links or a vanished file is
// named, never thrown.
std::string NoFile(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error == std::errc::too_many_symbolic_link_levels) return "is a loop of symbolic links";
  std::error_code linkError;
  if (error == std::errc::no_such_file_or_directory && fs::is_symlink(fs::symlink_status(path, linkError)))
    return "is a dangling symbolic link";
  if (error) return error.message();
  if (fs::is_directory(status)) return "is a folder, not a file";
  if (fs::is_fifo(status)) return "is a FIFO, not a file";
  if (!fs::is_regular_file(status)) return "is not a regular file";
  return "";
}

// The files of `dir` ending in `extension`; false (with the error printed)
// when the folder cannot be listed or one of them is no file.
bool FilesIn(const fs::path& dir, const std::string& extension, std::vector<fs::path>& files) {
  std::error_code error;
  fs::directory_iterator it(dir, error), end;
  for (; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    if (path.extension() != extension) continue;
    if (const std::string problem = NoFile(path); !problem.empty()) {
      std::cerr << "vesk-levels: " << path.string() << " " << problem << "\n";
      return false;
    }
    files.push_back(path);
  }
  if (error) {
    std::cerr << "vesk-levels: cannot list " << dir.string() << ": " << error.message() << "\n";
    return false;
  }
  return true;
}

// A byte-order mark before the text is no part of it.
void DropByteOrderMark(std::string& text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
}

// The texts of DIR and the bitmaps of PICTURES, as the build embeds them.
// `bitmaps` keeps the bytes the pictures point into.
bool LoadFolder(const fs::path& dir, const fs::path& pictures, Resources& resources, std::deque<std::string>& bitmaps) {
  std::error_code error;
  if (!fs::is_directory(dir, error)) {
    std::cerr << "vesk-levels: " << dir.string() << " is no folder\n";
    return false;
  }
  std::vector<fs::path> texts;
  if (!FilesIn(dir, ".yaml", texts)) return false;
  for (const fs::path& path : texts) {
    std::string problem;
    std::string text = ReadFile(path, problem);
    if (!problem.empty()) {
      std::cerr << "vesk-levels: cannot read " << path.string() << ": " << problem << "\n";
      return false;
    }
    DropByteOrderMark(text);
    resources.AddText(path.filename().string(), std::move(text));
  }
  const fs::file_status status = fs::status(pictures, error);
  if (error == std::errc::no_such_file_or_directory) return true;  // every picture named is then unknown
  if (error || !fs::is_directory(status)) {
    std::cerr << "vesk-levels: the pictures' folder " << pictures.string() << " "
              << (error == std::errc::too_many_symbolic_link_levels ? "is a loop of symbolic links"
                  : error                                           ? error.message()
                                                                    : "is no folder")
              << "\n";
    return false;
  }
  std::vector<fs::path> files;
  if (!FilesIn(pictures, ".bmp", files)) return false;
  for (const fs::path& path : files) {
    std::string problem;
    bitmaps.push_back(ReadFile(path, problem));
    const std::string& bytes = bitmaps.back();
    if (!problem.empty()) {
      std::cerr << "vesk-levels: cannot read " << path.string() << ": " << problem << "\n";
      return false;
    }
    if (!resources.AddBitmap(path.stem().string(), reinterpret_cast<const unsigned char*>(bytes.data()),
                             bytes.size())) {
      std::cerr << "vesk-levels: " << path.string() << " is no uncompressed bitmap\n";
      return false;
    }
  }
  return true;
}

std::string Where(const fs::path& dir, const LoadError& error) {
  std::string text = (dir / error.file).string();
  if (error.line > 0) text += ":" + std::to_string(error.line);
  text += ": ";
  if (!error.object.empty()) text += error.object + ": ";
  // The message may quote the offending text, of any length or bytes.
  return text + ShownMessage(error.message);
}

// Checks the window's fields against the records; prints each mismatch.
int CheckFields(const fs::path& dir, const Description& description) {
  std::map<std::string_view, const ObjectRecord*> byName;
  for (const ObjectRecord& record : description.objects) byName[record.name] = &record;
  int problems = 0;
  for (const Field& field : WindowFields()) {
    auto it = byName.find(field.name);
    const std::string expected = field.className;
    if (it == byName.end()) {
      std::cerr << (dir / "Form1.yaml").string() << ": " << field.name << ": the window has a field " << field.name
                << " (" << expected << ") that names no object of the description\n";
      ++problems;
    } else if (it->second->className != expected) {
      std::cerr << Where(dir, {std::string(it->second->file), it->second->line, field.name,
                               "the window's field is a " + expected + ", the object a " +
                                   std::string(it->second->className)})
                << "\n";
      ++problems;
    }
  }
  return problems;
}

// What a level designer wants to see: objects per panel, names, bindings.
void Report(const Description& description) {
  const auto& objects = description.objects;
  // A panel is the record made from its own file's header.
  std::vector<std::size_t> panels;
  std::map<std::size_t, std::size_t> onPanel;
  for (std::size_t i = 1; i < objects.size(); ++i) {
    const ObjectRecord& record = objects[i];
    if (record.parent == 0 && record.file != objects[0].file)
      panels.push_back(i);
    else if (record.parent > 0 && record.file != objects[0].file)
      ++onPanel[static_cast<std::size_t>(record.parent)];
  }
  for (std::size_t panel : panels)
    std::cout << objects[panel].name << ": " << onPanel[panel] << " objects on the panel\n";

  std::map<std::string, int> bound;
  std::size_t bindings = 0;
  for (const ObjectRecord& record : objects)
    for (const PropertyRecord& property : record.properties)
      if (IsEvent(property.kind)) {
        ++bound[std::string(property.text)];
        ++bindings;
      }
  std::cout << objects.size() << " names in " << panels.size() + 1 << " files, " << bindings << " event bindings to "
            << bound.size() << " of the window's " << WindowHandlers().size() << " handlers\n";
  for (const Handler& handler : WindowHandlers())
    if (!bound.count(handler.name)) std::cout << "note: no event is bound to " << handler.name << "\n";
}

// ---- Writing the records as C++ ----------------------------------------------

// The records' bytes as one string literal in lines of a hundred bytes: the
// compiler's work grows with the size of the description and no faster.
std::string Compile(Description& description) {
  // Each record carries the index of the window field it fills, so that
  // start-up finds the field without a name to look up.
  std::map<std::string_view, std::int32_t> fields;
  for (std::size_t i = 0; i < WindowFields().size(); ++i)
    fields.emplace(WindowFields()[i].name, static_cast<std::int32_t>(i));
  for (ObjectRecord& record : description.objects) {
    const auto field = fields.find(record.name);
    record.field = field == fields.end() ? kNoField : field->second;
  }
  const std::string bytes = EncodeRecords(description.objects);
  std::string out =
      "// Generated by vesk-levels from the level description. Do not edit.\n"
      "#include \"levels/CompiledRecords.h\"\n\n"
      "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n\n"
      "namespace vesk {\nnamespace {\n\nconst char bytes[] =";
  const char digits[] = "01234567";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 100 == 0) out += "\n    \"";
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\' && byte != '?') {
      out += static_cast<char>(byte);
    } else {
      out += '\\';
      out += digits[(byte >> 6) & 7];
      out += digits[(byte >> 3) & 7];
      out += digits[byte & 7];
    }
    if (i % 100 == 99 || i + 1 == bytes.size()) out += '"';
  }
  if (bytes.empty()) out += " \"\"";
  out +=
      ";\n\n}  // namespace\n\nstd::string_view CompiledDescriptionBytes() { return {bytes, sizeof bytes - 1}; }\n\n"
      "}  // namespace vesk\n";
  return out;
}

int Run(const std::string& verb, const fs::path& dir, const fs::path& pictures, const fs::path* output) {
  RegisterPlatformClasses();
  RegisterKitClasses();
  Resources resources;
  std::deque<std::string> bitmaps;  // a deque: the pictures point into them
  if (!LoadFolder(dir, pictures, resources, bitmaps)) return 1;
  std::map<PropKind, std::set<std::string>> handlers;
  for (const Handler& handler : WindowHandlers()) handlers[handler.kind].insert(handler.name);
  Description description;
  const std::optional<LoadError> error = CheckDescription(
      resources, [&](PropKind kind, const std::string& name) { return handlers[kind].count(name) > 0; }, description);
  if (error) {
    std::cerr << Where(dir, *error) << "\n";
    return 1;
  }
  if (CheckFields(dir, description) > 0) return 1;
  if (verb == "check") {
    Report(description);
    return 0;
  }
  const std::string code = Compile(description);
  // Only rewrite when the content changed, so an unchanged description
  // does not rebuild what depends on it.
  bool same = false;
  std::string unread;
  if (fs::exists(*output)) same = ReadFile(*output, unread) == code && unread.empty();
  if (same) return 0;
  std::ofstream file(*output, std::ios::binary);
  file << code;
  file.close();
  if (!file) {
    std::cerr << "vesk-levels: cannot write " << output->string() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args.size() <= 3 && args[0] == "check") {
    const fs::path dir = args[1];
    return Run("check", dir, args.size() == 3 ? fs::path(args[2]) : dir / "pictures", nullptr);
  }
  if (args.size() == 4 && args[0] == "compile") {
    const fs::path output = args[3];
    return Run("compile", args[1], args[2], &output);
  }
  std::cerr << "usage: vesk-levels check DIR [PICTURES]\n"
               "       vesk-levels compile DIR PICTURES OUTPUT.cpp\n";
  return 2;
}
