/*
 * Turns the YAML description into a flat list of object records and can then build a form from
 * them. Reading starts at Form1.yaml: the window becomes the first record, then its objects follow
 * in file order, and an include pulls in the panel file it names. A record points to its parent by
 * index, so parents must be pushed before their children. The first mistake ends the read as a
 * thrown Failure, which ReadDescription turns into a returned LoadError. Loading applies the
 * records to the caller's form, while checking applies them to a throwaway form with handlers that
 * do nothing.
 */
#include "levels/Loader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "levels/DescriptionText.h"
#include "platform/Properties.h"

namespace vesk {

namespace {

// Carries the first mistake out of the nested reading methods. ReadDescription catches it, so
// callers of this code see a returned LoadError and not this type.
struct Failure {
  LoadError error;
};

using text::Node;

int LineOf(const Node& node, int fallback) { return node.IsDefined() && node.Line() > 0 ? node.Line() : fallback; }

// ---- The reader: YAML text to records ---------------------------------------

class Reader {
 public:
  Reader(const Resources& resources, Description& description)
      : resources_(resources), out_(description), scratch_(std::make_unique<TComponent>(nullptr)) {}

  // The description must arrive empty: the window's record has to land at index 0, because panels
  // and the window's own objects use 0 as their parent. The position fields are set after Parse,
  // which reports its own errors with the file name it was given.
  void ReadWindow() {
    const Node root = Parse("Form1.yaml");
    file_ = "Form1.yaml";
    object_ = "Form1";
    line_ = 1;
    const Node window = RequireMap(root, "window", "the file needs a 'window:' entry that is a map {...}");
    line_ = LineOf(window, 1);
    // A temporary form that serves just to look up which properties a window has; nothing is set
    // on it.
    TForm prototype(nullptr);
    std::string name = "Form1";
    std::vector<PropertyRecord> properties;
    ReadKeys(window, prototype, {"name"}, &name, properties);
    object_ = name;
    Name(name, window);
    out_.objects.push_back({{}, Keep(name), -1, kFieldByName, Keep(file_), line_, out_.Keep(std::move(properties))});

    const Node objects = RequireList(root, "objects", "the file needs an 'objects:' list");
    for (const Node& entry : objects) {
      // ReadPanel leaves file_ at the panel's file. Without this reset, a mistake in the entry
      // after an include would be reported in the wrong file.
      file_ = "Form1.yaml";
      object_.clear();
      line_ = LineOf(entry, line_);
      if (entry.IsMap() && entry["include"]) {
        ReadInclude(entry);
      } else {
        ReadObject(entry, 0, false);
      }
    }
  }

 private:
  void ReadInclude(const Node& entry) {
    const Node include = entry["include"];
    const std::string panel = Scalar(include);
    // Reported at the include, which is where the mistake is.
    object_ = panel;
    // For example, an entry with an include and a Left key has size 2 and is refused, so extra
    // keys are not silently dropped.
    if (entry.size() != 1) Fail(entry, "an include names its panel and nothing else");
    if (!resources_.Text(panel + ".yaml")) Fail(include, "no file " + panel + ".yaml to include");
    ReadPanel(panel);
  }

  // Reads one panel file: its header becomes a record under the window, its objects become records
  // under the panel or under a box within it. Includes do not nest, since a bare include entry
  // here goes to ReadObject and is refused for having no name. Including the same panel twice
  // fails in Name.
  void ReadPanel(const std::string& name) {
    const std::string file = name + ".yaml";
    const Node root = Parse(file);
    file_ = file;
    object_ = name;
    line_ = 1;
    const Node header = RequireMap(root, "panel", "the file needs a 'panel:' entry that is a map {...}");
    line_ = LineOf(header, 1);
    std::string written;
    TComponent& prototype = Prototype("TPanel", header);
    std::vector<PropertyRecord> properties;
    ReadKeys(header, prototype, {"name"}, &written, properties);
    if (written != name) Fail(header, "the panel must be named " + name);
    Name(name, header);
    // Taken before the push, so it is the index the panel's own record is about to get.
    const int panel = static_cast<int>(out_.objects.size());
    out_.objects.push_back(
        {"TPanel", Keep(name), 0, kFieldByName, Keep(file_), line_, out_.Keep(std::move(properties))});

    const Node objects = RequireList(root, "objects", "the file needs an 'objects:' list");
    // Maps the names of possible parents in this file to their record indexes. An object is added
    // after it has been read, so it cannot name itself or a later object, and a parent's index is
    // smaller than its child's. The panel itself is not listed; leaving out the parent key means
    // the panel.
    std::map<std::string, int, std::less<>> boxes;
    for (const Node& entry : objects) {
      object_.clear();
      line_ = LineOf(entry, line_);
      const int index = ReadObject(entry, panel, true, &boxes);
      // ReadObject has just been through Prototype for this class, so at() finds it. The cast on
      // the prototype tells whether objects of the class may hold others.
      if (dynamic_cast<const TWinControl*>(prototypes_.at(std::string(out_.objects[index].className))))
        boxes[std::string(out_.objects[index].name)] = index;
    }
  }

  // Returns the index of the object's record.
  int ReadObject(const Node& entry, int parent, bool mayNameParent,
                 const std::map<std::string, int, std::less<>>* boxes = nullptr) {
    if (!entry.IsMap()) Fail(entry, "an object must be written as a map {class: ..., name: ...}");
    // class, name and parent first, wherever they stand, so that the
    // object is known before anything else about it is read.
    std::optional<Node> nameNode, classNode, parentNode, twice;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      if (!it->first.IsScalar()) continue;  // reported with the properties
      const std::string key = it->first.Scalar();
      std::optional<Node>* slot = key == "name"                      ? &nameNode
                                  : key == "class"                   ? &classNode
                                  : key == "parent" && mayNameParent ? &parentNode
                                                                     : nullptr;
      if (!slot) continue;
      // The repeat is remembered instead of failing at once, so that object_ can be set first and
      // the error can name the object. With {name: A, name: B} the first value is kept and the
      // error is reported for object A at the second key.
      if (*slot && !twice) twice.emplace(it->first);
      if (!*slot) slot->emplace(it->second);
    }
    const bool hasName = nameNode.has_value(), hasClass = classNode.has_value(), hasParent = parentNode.has_value();
    const std::string name = hasName ? Scalar(*nameNode) : "";
    object_ = name;
    if (twice) Fail(*twice, "'" + twice->Scalar() + "' is given twice");
    const std::string className = hasClass ? Scalar(*classNode) : "";
    const std::string parentName = hasParent ? Scalar(*parentNode) : "";
    if (!hasName) Fail(entry, "the object has no name");
    if (name.empty()) Fail(entry["name"], "the object's name is empty");
    // parentNode is filled only when mayNameParent is true, and the caller that passes true also
    // passes boxes. Keep the two together, or boxes is dereferenced while null.
    if (hasParent) {
      auto it = boxes->find(parentName);
      if (it == boxes->end()) Fail(entry["parent"], "parent '" + parentName + "' is no box described earlier here");
      parent = it->second;
    }
    if (!hasClass) Fail(entry, "the object has no class");
    TComponent& prototype = Prototype(className, entry["class"]);
    Name(name, entry);
    std::vector<PropertyRecord> properties;
    std::set<std::string> skip{"class", "name"};
    // Where a parent may not be named, the key stays out of the skip set and is looked up like an
    // ordinary property.
    if (mayNameParent) skip.insert("parent");
    ReadKeys(entry, prototype, skip, nullptr, properties);
    out_.objects.push_back({Keep(className), Keep(name), parent, kFieldByName, Keep(file_), LineOf(entry, line_),
                            out_.Keep(std::move(properties))});
    return static_cast<int>(out_.objects.size()) - 1;
  }

  // Reads every key of `map` but those in `skip` as a property of
  // `prototype`'s class; `name`, when given, receives the "name" key.
  void ReadKeys(const Node& map, const TComponent& prototype, const std::set<std::string>& skip, std::string* name,
                std::vector<PropertyRecord>& properties) {
    std::set<std::string> seen;
    for (auto it = map.begin(); it != map.end(); ++it) {
      const std::string key = Key(it->first);
      // Checked before the skip test, so a repeated name in a window or panel header is refused as
      // well.
      if (!seen.insert(key).second) {
        if (skip.count(key)) Fail(it->first, "'" + key + "' is given twice");
        Fail(it->first, "property '" + key + "' is given twice");
      }
      if (skip.count(key)) {
        if (name && key == "name") *name = Scalar(it->second);
        continue;
      }
      const PropertyInfo* info = prototype.Properties().Find(key);
      if (!info) Fail(it->first, "unknown property '" + key + "' for " + prototype.ClassName());
      properties.push_back(Convert(*info, it->second));
    }
  }

  // The kind decides which field of the record is filled: numbers, booleans, colours and enum
  // values go to integer, names to text, lists to their own spans. Pictures and handlers are
  // stored by name without checking here that they exist.
  PropertyRecord Convert(const PropertyInfo& info, const Node& node) {
    PropertyRecord record;
    record.name = Keep(info.name);
    record.kind = info.kind;
    record.line = LineOf(node, line_);
    switch (info.kind) {
      case PropKind::Integer:
        record.integer = Integer(node);
        break;
      case PropKind::Boolean: {
        const std::string text = Scalar(node);
        if (text != "true" && text != "false") Fail(node, "'" + text + "' is neither true nor false");
        record.integer = text == "true";
        break;
      }
      case PropKind::Text:
        record.text = Keep(Scalar(node));
        break;
      case PropKind::Color: {
        const std::string text = Scalar(node);
        TColor color = 0;
        // Names are tried before numbers. The cast to unsigned char is needed because isdigit is
        // undefined for negative char values.
        if (ColorFromName(text, color))
          record.integer = color;
        else if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
          record.integer = static_cast<TColor>(Integer(node));
        else
          Fail(node, "unknown colour '" + text + "'");
        break;
      }
      case PropKind::Enum: {
        const std::string text = Scalar(node);
        const auto found = std::find(info.enumNames.begin(), info.enumNames.end(), text);
        if (found == info.enumNames.end()) Fail(node, "'" + text + "' is no value of " + info.name);
        // The stored number is the position in enumNames, so the third name gives 2. Reordering
        // that list changes what a record means.
        record.integer = found - info.enumNames.begin();
        break;
      }
      case PropKind::FontStyle: {
        if (!node.IsSequence()) Fail(node, "a font style is a list such as [fsBold]");
        std::vector<std::string_view> styles;
        for (const Node& style : node) {
          const std::string text = Scalar(style);
          if (text != "fsBold" && text != "fsItalic" && text != "fsUnderline" && text != "fsStrikeOut")
            Fail(style, "unknown font style '" + text + "'");
          styles.push_back(Keep(text));
        }
        // An empty list is accepted and gives no styles.
        record.styles = out_.Keep(std::move(styles));
        break;
      }
      case PropKind::Picture:
        record.text = Keep(Scalar(node));
        break;
      case PropKind::StatusPanels: {
        if (!node.IsSequence()) Fail(node, "Panels is a list of [text, width]");
        std::vector<StatusPanelRecord> panels;
        for (const Node& panel : node) {
          if (!panel.IsSequence() || panel.size() != 2) Fail(panel, "a status panel is [text, width]");
          panels.push_back({Keep(Scalar(panel.Item(0))), static_cast<std::int32_t>(Integer(panel.Item(1)))});
        }
        record.panels = out_.Keep(std::move(panels));
        break;
      }
      case PropKind::Rect: {
        if (!node.IsSequence() || node.size() != 4) Fail(node, "rect is [Left, Top, Width, Height]");
        std::vector<std::int32_t> numbers;
        // The cast loses nothing, as Integer has already refused values outside 32 bits.
        for (const Node& number : node) numbers.push_back(static_cast<std::int32_t>(Integer(number)));
        record.numbers = out_.Keep(std::move(numbers));
        break;
      }
      case PropKind::NotifyEvent:
      case PropKind::BeforeFightEvent:
      case PropKind::KeyEvent:
        record.text = Keep(Scalar(node));
        break;
    }
    return record;
  }

  // An integer is an optional sign and decimal digits, nothing else, within 32 bits.
  std::int64_t Integer(const Node& node) {
    const std::string text = Scalar(node);
    // Index of the first digit: 1 after a sign, otherwise 0. Empty text or a lone sign leaves no
    // digits, so sound starts false.
    std::size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    const bool negative = at == 1 && text[0] == '-';
    std::int64_t value = 0;
    bool sound = at < text.size();
    for (; sound && at < text.size(); ++at) {
      const char c = text[at];
      if (c < '0' || c > '9') {
        sound = false;
        break;
      }
      value = value * 10 + (c - '0');
      // Stopping here keeps the 64-bit value from overflowing on long input. The limit is one
      // above INT32_MAX so that -2147483648 gets through; 2147483648 without the minus also passes
      // here but fails the range check below.
      if (value > std::int64_t{INT32_MAX} + 1) sound = false;
    }
    if (negative) value = -value;
    if (!sound || value < INT32_MIN || value > INT32_MAX) Fail(node, "'" + Printable(text) + "' is no 32-bit integer");
    return value;
  }

  // Control characters shown as \xNN, so that an error line stays one line.
  static std::string Printable(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      // A line feed, byte 0x0a, becomes \x0a. Because the byte is unsigned, values from 0x80 up
      // are not taken for control characters and UTF-8 text passes unchanged.
      if (byte < 0x20 || byte == 0x7f) {
        shown += "\\x";
        shown += digits[byte >> 4];
        shown += digits[byte & 15];
      } else {
        shown += c;
      }
    }
    return shown;
  }

  // Makes one instance of a class at its first use and returns the same one afterwards. The map
  // holds plain pointers, valid as long as scratch_ lives.
  TComponent& Prototype(const std::string& className, const Node& at) {
    auto it = prototypes_.find(className);
    if (it != prototypes_.end()) return *it->second;
    TComponent* prototype = ClassRegistry::Instance().Create(className, scratch_.get());
    if (!prototype) Fail(at, "unknown class '" + className + "'");
    prototypes_[className] = prototype;
    return *prototype;
  }

  // One set serves the whole read, so names must be unique across the window and its panels, not
  // just within a file.
  void Name(const std::string& name, const Node& at) {
    if (!names_.insert(name).second) Fail(at, "the name '" + name + "' is used twice");
  }

  [[noreturn]] void Fail(const Node& at, const std::string& message) const {
    throw Failure{{file_, LineOf(at, line_), object_, message}};
  }

  Node Parse(const std::string& file) {
    const std::string* text = resources_.Text(file);
    // Failure is built by hand here, because file_, object_ and line_ still describe what was
    // being read before this file.
    if (!text) throw Failure{{file, 0, "", "no such file in the description"}};
    // A deque does not move its elements when it grows at the end, so nodes of Form1.yaml stay
    // valid while panel files are parsed during the loop over its objects.
    text::Document& document = documents_.emplace_back();
    try {
      text::Parse(*text, document);
    } catch (const text::ParseError& e) {
      throw Failure{{file, e.line, "", "YAML: " + e.message}};
    }
    return document.Root();
  }

  const Node RequireMap(const Node& root, const char* key, const std::string& message) {
    const Node value = Entry(root, key, message);
    if (!value.IsMap()) FailAtEntry(root, key, message);
    return value;
  }

  const Node RequireList(const Node& root, const char* key, const std::string& message) {
    const Node value = Entry(root, key, message);
    if (!value.IsSequence()) FailAtEntry(root, key, message);
    return value;
  }

  const Node Entry(const Node& root, const char* key, const std::string& message) {
    if (!root.IsMap() || !root[key]) Fail(root, message);
    return root[key];
  }

  // At the value, or at its key when there is no value to point at.
  [[noreturn]] void FailAtEntry(const Node& root, const char* key, const std::string& message) {
    for (auto it = root.begin(); it != root.end(); ++it)
      if (it->first.IsScalar() && it->first.Scalar() == key)
        Fail(it->second.IsNull() ? it->first : it->second, message);
    // Entry has already found the key, so the loop above throws; this call keeps the promise of
    // [[noreturn]].
    Fail(root, message);
  }

  std::string Key(const Node& key) {
    if (!key.IsScalar()) Fail(key, "a key must be a plain name");
    return key.Scalar();
  }

  std::string Scalar(const Node& node) {
    if (!node.IsScalar()) Fail(node, "expected a single value");
    return node.Scalar();
  }

  // The records outlive the Reader and its documents, so their views must point to text held by
  // the description. Pass text through here before putting it in a record.
  std::string_view Keep(const std::string& text) {
    auto it = kept_.find(text);
    if (it != kept_.end()) return it->second;
    return kept_.emplace(text, out_.Keep(text)).first->second;
  }

 public:
  // Where reading stands. Fail copies these into the error, so set them before any step that can
  // fail.
  std::string file_;
  std::string object_;
  int line_ = 0;

 private:
  const Resources& resources_;
  Description& out_;
  std::set<std::string> names_;
  std::unique_ptr<TComponent> scratch_;  // owns the prototypes
  std::map<std::string, TComponent*> prototypes_;
  std::map<std::string, std::string_view> kept_;  // one copy of each text
  std::deque<text::Document> documents_;          // what the nodes point into
};

// Binds every handler the window is known to have to an event that does nothing.
class RehearsalBinder : public IDescriptionBinder {
 public:
  // Keeps a reference, so the handlers must outlive the binder.
  explicit RehearsalBinder(const HandlerExists& handlers) : handlers_(handlers) {}
  bool FindNotifyHandler(std::string_view name, TNotifyEvent& event) override {
    // Each lookup asks with its own kind, so a name known as a key handler does not pass for a
    // notify handler.
    if (!handlers_(PropKind::NotifyEvent, std::string(name))) return false;
    event = TNotifyEvent(std::string(name), [](TObject*) {});
    return true;
  }
  bool FindBeforeFightHandler(std::string_view name, TBeforeFightEvent& event) override {
    if (!handlers_(PropKind::BeforeFightEvent, std::string(name))) return false;
    event = TBeforeFightEvent(std::string(name), [](TObject*, bool&) {});
    return true;
  }
  bool FindKeyHandler(std::string_view name, TKeyEvent& event) override {
    if (!handlers_(PropKind::KeyEvent, std::string(name))) return false;
    event = TKeyEvent(std::string(name), [](TObject*, std::uint16_t&, std::uint32_t) {});
    return true;
  }
  void ObjectCreated(TComponent&, std::int32_t) override {}

 private:
  const HandlerExists& handlers_;
};

}  // namespace

// Returns nothing on success. After an error the description may hold the records read so far and
// should not be applied.
std::optional<LoadError> ReadDescription(const Resources& resources, Description& description) {
  Reader reader(resources, description);
  try {
    reader.ReadWindow();
  } catch (const Failure& failure) {
    return failure.error;
  }
  return std::nullopt;
}

// A reading error leaves the form untouched. The description dies on return, so nothing in the
// form may keep a view into it.
std::optional<LoadError> LoadDescription(TForm& form, const Resources& resources, IDescriptionBinder& binder) {
  Description description;
  if (std::optional<LoadError> error = ReadDescription(resources, description)) return error;
  return ApplyDescription(form, description.objects, resources, binder);
}

std::optional<LoadError> CheckDescription(const Resources& resources, const HandlerExists& handlers,
                                          Description& description) {
  if (std::optional<LoadError> error = ReadDescription(resources, description)) return error;
  RehearsalBinder binder(handlers);
  auto* form = new TForm(nullptr);
  std::optional<LoadError> error = ApplyDescription(*form, description.objects, resources, binder);
  // Runs whether or not applying failed; the error is a separate value and is returned after the
  // form is gone.
  form->Destroy();
  return error;
}

}  // namespace vesk
