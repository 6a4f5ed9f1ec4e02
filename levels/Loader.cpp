#include "levels/Loader.h"

#include <yaml-cpp/yaml.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/Properties.h"

namespace vesk {

std::string LoadError::ToString() const {
  std::string text = "levels/" + file;
  if (line > 0) text += ":" + std::to_string(line);
  text += ": ";
  if (!object.empty()) text += object + ": ";
  return text + message;
}

namespace {

struct Failure {
  LoadError error;
};

class Loader {
 public:
  Loader(TForm& form, const Resources& resources, IDescriptionBinder& binder)
      : form_(form), resources_(resources), binder_(binder) {}

  void LoadWindow() {
    YAML::Node root = Parse("Form1.yaml");
    file_ = "Form1.yaml";
    YAML::Node window = Require(root, "window", "the file needs a 'window:' entry");
    object_ = "Form1";
    ApplyProperties(form_, window, {"name"});
    form_.SetName(ScalarOr(window["name"], "Form1"));
    names_.insert(form_.Name());
    binder_.ObjectCreated(form_);

    YAML::Node objects = RequireList(root, "objects", "the file needs an 'objects:' list");
    for (const YAML::Node& entry : objects) {
      file_ = "Form1.yaml";
      if (entry.IsMap() && entry["include"]) {
        const std::string panel = Scalar(entry["include"]);
        // Reported at the include, which is where the mistake is.
        object_ = panel;
        if (!resources_.Text(panel + ".yaml")) Fail(entry["include"], "no file " + panel + ".yaml to include");
        LoadPanel(panel);
      } else {
        CreateObject(entry, &form_, {});
      }
    }
    form_.Realign();
    ResolveActiveControl(window);
  }

 private:
  void ResolveActiveControl(const YAML::Node& window) {
    file_ = "Form1.yaml";
    object_ = "Form1";
    const std::string name = form_.ActiveControlName;
    if (name.empty()) return;
    for (int i = 0; i < form_.ComponentCount(); ++i) {
      if (auto* control = dynamic_cast<TWinControl*>(form_.Components(i)); control && control->Name() == name) {
        form_.ActiveControl.Reset(control);
        return;
      }
    }
    Fail(window["ActiveControl"], "ActiveControl '" + name + "' names no windowed control");
  }

  [[noreturn]] void Fail(const YAML::Node& at, const std::string& message) {
    Failure failure;
    failure.error.file = file_;
    failure.error.line = at.IsDefined() ? at.Mark().line + 1 : line_;
    failure.error.object = object_;
    failure.error.message = message;
    throw failure;
  }

  YAML::Node Parse(const std::string& file) {
    const std::string* text = resources_.Text(file);
    if (!text) {
      file_ = file;
      object_.clear();
      Failure failure{{file, 0, "", "no such file in the description"}};
      throw failure;
    }
    try {
      return YAML::Load(*text);
    } catch (const YAML::Exception& e) {
      Failure failure{{file, e.mark.line + 1, "", "YAML: " + e.msg}};
      throw failure;
    }
  }

  YAML::Node Require(const YAML::Node& map, const char* key, const std::string& message) {
    if (!map.IsMap() || !map[key]) Fail(map, message);
    return map[key];
  }

  YAML::Node RequireList(const YAML::Node& map, const char* key, const std::string& message) {
    YAML::Node list = Require(map, key, message);
    if (!list.IsSequence()) Fail(list, message);
    return list;
  }

  std::string Scalar(const YAML::Node& node) {
    if (!node.IsScalar()) Fail(node, "expected a single value");
    return node.Scalar();
  }

  std::string ScalarOr(const YAML::Node& node, const std::string& fallback) {
    return node && node.IsScalar() ? node.Scalar() : fallback;
  }

  std::int64_t Integer(const YAML::Node& node) {
    std::string text = Scalar(node);
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || *end != '\0' || errno == ERANGE ||
        value < INT32_MIN || value > INT32_MAX)
      Fail(node, "'" + text + "' is no 32-bit integer");
    return value;
  }

  void LoadPanel(const std::string& name) {
    const std::string file = name + ".yaml";
    YAML::Node root = Parse(file);
    file_ = file;
    object_ = name;
    YAML::Node header = Require(root, "panel", "the file needs a 'panel:' entry");
    if (ScalarOr(header["name"], "") != name) Fail(header, "the panel must be named " + name);

    auto* panel = new TPanel(&form_);
    Place(*panel, name, &form_, header);
    ApplyProperties(*panel, header, {"name"});

    YAML::Node objects = RequireList(root, "objects", "the file needs an 'objects:' list");
    std::map<std::string, TWinControl*> boxes;
    for (const YAML::Node& entry : objects) {
      file_ = file;
      TWinControl* parent = panel;
      if (entry.IsMap() && entry["parent"]) {
        object_ = ScalarOr(entry["name"], "");
        std::string boxName = Scalar(entry["parent"]);
        auto it = boxes.find(boxName);
        if (it == boxes.end()) Fail(entry["parent"], "parent '" + boxName + "' is no box described earlier here");
        parent = it->second;
      }
      TComponent* created = CreateObject(entry, parent, {"parent"});
      if (auto* box = dynamic_cast<TWinControl*>(created)) boxes[box->Name()] = box;
    }
  }

  TComponent* CreateObject(const YAML::Node& entry, TWinControl* parent, std::set<std::string> skip) {
    object_.clear();
    line_ = entry.IsDefined() ? entry.Mark().line + 1 : 0;
    if (!entry.IsMap()) Fail(entry, "an object must be written as a map {class: ..., name: ...}");
    const std::string name = Scalar(Require(entry, "name", "the object has no name"));
    object_ = name;
    const std::string className = Scalar(Require(entry, "class", "the object has no class"));
    TComponent* component = ClassRegistry::Instance().Create(className, &form_);
    if (!component) Fail(entry["class"], "unknown class '" + className + "'");
    auto* control = dynamic_cast<TControl*>(component);
    Place(*component, name, control ? parent : nullptr, entry);
    skip.insert("class");
    skip.insert("name");
    ApplyProperties(*component, entry, skip);
    return component;
  }

  void Place(TComponent& component, const std::string& name, TWinControl* parent, const YAML::Node& at) {
    if (!names_.insert(name).second) Fail(at, "the name '" + name + "' is used twice");
    component.SetName(name);
    if (auto* control = dynamic_cast<TControl*>(&component); control && parent) control->SetParent(parent);
    binder_.ObjectCreated(component);
  }

  void ApplyProperties(TComponent& object, const YAML::Node& map, const std::set<std::string>& skip) {
    std::set<std::string> seen;
    for (auto it = map.begin(); it != map.end(); ++it) {
      const std::string key = it->first.Scalar();
      if (skip.count(key)) continue;
      if (!seen.insert(key).second) Fail(it->first, "property '" + key + "' is given twice");
      const PropertyInfo* info = object.Properties().Find(key);
      if (!info) Fail(it->first, std::string("unknown property '") + key + "' for " + object.ClassName());
      PropValue value = Convert(*info, it->second);
      info->write(object, value);
    }
  }

  TColor Color(const YAML::Node& node) {
    std::string text = Scalar(node);
    TColor color = 0;
    if (ColorFromName(text, color)) return color;
    if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
      return static_cast<TColor>(Integer(node));
    Fail(node, "unknown colour '" + text + "'");
  }

  PropValue Convert(const PropertyInfo& info, const YAML::Node& node) {
    PropValue value;
    switch (info.kind) {
      case PropKind::Integer:
        value.integer = Integer(node);
        break;
      case PropKind::Boolean: {
        std::string text = Scalar(node);
        if (text != "true" && text != "false") Fail(node, "'" + text + "' is neither true nor false");
        value.boolean = text == "true";
        break;
      }
      case PropKind::Text:
        value.text = Scalar(node);
        break;
      case PropKind::Color:
        value.integer = Color(node);
        break;
      case PropKind::Enum: {
        std::string text = Scalar(node);
        std::size_t index = 0;
        while (index < info.enumNames.size() && info.enumNames[index] != text) ++index;
        if (index == info.enumNames.size()) Fail(node, "'" + text + "' is no value of " + info.name);
        value.integer = static_cast<std::int64_t>(index);
        break;
      }
      case PropKind::FontStyle:
        if (!node.IsSequence()) Fail(node, "a font style is a list such as [fsBold]");
        for (const YAML::Node& style : node) {
          std::string text = Scalar(style);
          if (text != "fsBold" && text != "fsItalic" && text != "fsUnderline" && text != "fsStrikeOut")
            Fail(style, "unknown font style '" + text + "'");
          value.list.push_back(text);
        }
        break;
      case PropKind::Picture: {
        std::string id = Scalar(node);
        value.picture = resources_.Picture(id);
        if (!value.picture) Fail(node, "unknown picture '" + id + "'");
        break;
      }
      case PropKind::StatusPanels:
        if (!node.IsSequence()) Fail(node, "Panels is a list of [text, width]");
        for (const YAML::Node& panel : node) {
          if (!panel.IsSequence() || panel.size() != 2) Fail(panel, "a status panel is [text, width]");
          value.panels.push_back(TStatusPanel{Scalar(panel[0]), static_cast<std::int32_t>(Integer(panel[1]))});
        }
        break;
      case PropKind::Rect:
        if (!node.IsSequence() || node.size() != 4) Fail(node, "rect is [Left, Top, Width, Height]");
        for (const YAML::Node& number : node) value.numbers.push_back(static_cast<std::int32_t>(Integer(number)));
        break;
      case PropKind::NotifyEvent:
        if (!binder_.FindNotifyHandler(Scalar(node), value.notify))
          Fail(node, "unknown handler '" + Scalar(node) + "' for " + info.name);
        break;
      case PropKind::BeforeFightEvent:
        if (!binder_.FindBeforeFightHandler(Scalar(node), value.beforeFight))
          Fail(node, "unknown handler '" + Scalar(node) + "' for " + info.name);
        break;
      case PropKind::KeyEvent:
        if (!binder_.FindKeyHandler(Scalar(node), value.key))
          Fail(node, "unknown handler '" + Scalar(node) + "' for " + info.name);
        break;
    }
    return value;
  }

  TForm& form_;
  const Resources& resources_;
  IDescriptionBinder& binder_;
  std::set<std::string> names_;
  std::string file_;
  std::string object_;
  int line_ = 0;
};

}  // namespace

std::optional<LoadError> LoadDescription(TForm& form, const Resources& resources, IDescriptionBinder& binder) {
  try {
    Loader loader(form, resources, binder);
    loader.LoadWindow();
  } catch (const Failure& failure) {
    return failure.error;
  }
  return std::nullopt;
}

}  // namespace vesk
