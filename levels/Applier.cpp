/*
 * Turns a list of object records into live components on a form. Apply takes the records in order:
 * the first describes the form itself, and each later one is created by its class factory, named,
 * placed in a box made earlier if it is a control, announced to the binder and filled with
 * properties. Classes, properties and pictures once looked up are remembered for later records. An
 * error found on the way is thrown as a Failure, which ApplyDescription turns into its return
 * value.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "levels/Loader.h"
#include "platform/Properties.h"

namespace vesk {

// Leaves out the line when it is not positive and the object when it is empty: a missing window
// reads "levels/Form1.yaml: no window".
std::string LoadError::ToString() const {
  std::string text = "levels/" + file;
  if (line > 0) text += ":" + std::to_string(line);
  text += ": ";
  if (!object.empty()) text += object + ": ";
  return text + message;
}

namespace {

// Carries a LoadError from any depth of the Applier up to ApplyDescription, which catches this
// type only.
struct Failure {
  LoadError error;
};

// dynamic_cast<TControl*> and dynamic_cast<TWinControl*>, answered by the
// kind where the object's class has one.
TControl* AsControl(TComponent* component) {
  const TClassKind kind = component->Kind();
  if (kind == TClassKind::Other) return dynamic_cast<TControl*>(component);
  // The unchecked cast relies on KindIsControl being true only for kinds whose classes derive from
  // TControl.
  return KindIsControl(kind) ? static_cast<TControl*>(component) : nullptr;
}

TWinControl* AsWinControl(TComponent* component) {
  const TClassKind kind = component->Kind();
  if (kind == TClassKind::Other) return dynamic_cast<TWinControl*>(component);
  return KindIsWinControl(kind) ? static_cast<TWinControl*>(component) : nullptr;
}

// ---- The applier: records to objects ----------------------------------------

class Applier {
 public:
  Applier(TForm& form, std::span<const ObjectRecord> objects, const Resources& resources, IDescriptionBinder& binder)
      : form_(form), objects_(objects), resources_(resources), binder_(binder), made_(objects.size(), nullptr) {}

  void Apply() {
    // The form's record has to come first and is known by its empty class name.
    if (objects_.empty() || !objects_[0].className.empty()) throw Failure{{"Form1.yaml", 0, "", "no window"}};
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      current_ = &objects_[i];
      if (i == 0) {
        ApplyProperties(form_);
        form_.SetName(std::string(current_->name));
        // Lets later records name the form as their parent by index 0.
        made_[0] = &form_;
        binder_.ObjectCreated(form_, current_->field);
        continue;
      }
      // An unknown class throws inside Factory, so the pointer is not null when it is called.
      TComponent* component = (*Factory(current_->className))(&form_);
      component->SetName(std::string(current_->name));
      if (auto* control = AsControl(component)) {
        const int parent = current_->parent;
        // A parent has to be described earlier: record 3 may name 0, 1 or 2. A negative or later
        // index, or a parent that is no windowed control, gives null and fails below.
        auto* box = parent >= 0 && static_cast<std::size_t>(parent) < i ? AsWinControl(made_[parent]) : nullptr;
        if (!box) Fail(current_->line, "the parent is no box described earlier");
        control->SetParent(box);
      }
      made_[i] = component;
      binder_.ObjectCreated(*component, current_->field);
      // Comes after ObjectCreated, whereas the form's own properties are applied before the binder
      // hears of the form.
      ApplyProperties(*component);
    }
    // These steps need all the objects: the layout is checked before Realign carries it out, and
    // ActiveControl may name a control from any later record.
    CheckLayout();
    form_.Realign();
    ResolveActiveControl();
  }

 private:
  // The description names a handful of classes many times over; compiled
  // records hold each class name once, so its characters are mostly found
  // by where they are before they are compared.
  const ClassRegistry::Factory* Factory(std::string_view className) {
    // The same address and length mean the same text, so a repeated class is found without
    // comparing characters; the second pass finds equal text stored elsewhere.
    for (const auto& [name, factory] : factories_)
      if (name.data() == className.data() && name.size() == className.size()) return factory;
    for (const auto& [name, factory] : factories_)
      if (name == className) return factory;
    const ClassRegistry::Factory* factory = ClassRegistry::Instance().Find(std::string(className));
    if (!factory) Fail(current_->line, "unknown class '" + std::string(className) + "'");
    // Keeps a view and no copy, so the text of the records has to outlive the Applier.
    factories_.emplace_back(className, factory);
    return factory;
  }

  void CheckLayout() {
    const TControl* overflow = form_.LayoutOverflow();
    if (!overflow) return;
    const auto at = std::find(made_.begin(), made_.end(), overflow);
    // Points the error at the record of the offending control, or at the form's record when the
    // control came from none.
    current_ = at == made_.end() ? &objects_[0] : &objects_[static_cast<std::size_t>(at - made_.begin())];
    Fail(current_->line, overflow->Align == TAlign::alTop
                             ? "the controls aligned at the top reach beyond the 32-bit range here"
                             : "the room left below the controls aligned at the top is beyond the 32-bit range");
  }

  void ResolveActiveControl() {
    // Fail takes the file and object name from current_, which still points at the last record.
    current_ = &objects_[0];
    const std::string& name = form_.ActiveControlName;
    if (name.empty()) return;
    for (TComponent* made : made_) {
      // The form is a windowed control too and is left out, so its own name does not match.
      if (auto* control = AsWinControl(made); control && made != &form_ && control->Name() == name) {
        form_.ActiveControl.Reset(control);
        return;
      }
    }
    // Starts from the line of the form's record and prefers that of the ActiveControl property
    // where there is one.
    int line = current_->line;
    for (const PropertyRecord& property : current_->properties)
      if (property.name == "ActiveControl") line = property.line;
    Fail(line, "ActiveControl '" + name + "' names no windowed control");
  }

  // The objects of a class mostly list the same properties in the same
  // order: each position keeps what it found for the last object of that
  // class, and a name is looked up only where it differs. Compiled records
  // hold each name once, so the same name is mostly the same characters,
  // told without comparing them.
  struct Found {
    std::string_view name;
    const PropertyInfo* info = nullptr;
  };

  // The reference points into found_ and is good only until another table is added, so it must not
  // be kept beyond one object.
  std::vector<Found>& FoundFor(const PropertyTable& table) {
    for (auto& [known, found] : found_)
      if (known == &table) return found;
    return found_.emplace_back(&table, std::vector<Found>()).second;
  }

  void ApplyProperties(TComponent& object) {
    const PropertyTable& table = object.Properties();
    std::vector<Found>& found = FoundFor(table);
    const std::span<const PropertyRecord> properties = current_->properties;
    // Only grows, so an object with few properties does not lose what longer ones of its class
    // have found.
    if (found.size() < properties.size()) found.resize(properties.size());
    for (std::size_t p = 0; p < properties.size(); ++p) {
      const PropertyRecord& property = properties[p];
      Found& slot = found[p];
      // The same characters keep the slot as it is, and an equal name stored elsewhere keeps its
      // info. If the slot held Left and this object has Top there, only this slot is looked up
      // again.
      if (slot.name.data() != property.name.data() || slot.name.size() != property.name.size()) {
        if (!slot.info || slot.info->name != property.name) slot.info = table.Find(property.name);
        slot.name = property.name;
      }
      const PropertyInfo* info = slot.info;
      // The kinds have to agree: Fill sets the member for the record's kind, and the setter reads
      // the one for the property's kind.
      if (!info || info->kind != property.kind) UnknownProperty(object, property);
      Fill(*info, property);
      info->write(object, value_);
    }
  }

  // One value, filled afresh for each property: only the member of the
  // property's kind is read by its setter.
  void Fill(const PropertyInfo& info, const PropertyRecord& property) {
    PropValue& value = value_;
    switch (property.kind) {
      case PropKind::Integer:
      case PropKind::Color:
      case PropKind::Enum:
        value.integer = property.integer;
        break;
      case PropKind::Boolean:
        value.boolean = property.integer != 0;
        break;
      case PropKind::Text:
        value.text = property.text;
        break;
      case PropKind::FontStyle:
        value.list.assign(property.styles.begin(), property.styles.end());
        break;
      case PropKind::Picture:
        value.picture = Picture(property);
        break;
      case PropKind::StatusPanels:
        value.panels.clear();
        for (const StatusPanelRecord& panel : property.panels)
          value.panels.push_back(TStatusPanel{std::string(panel.text), panel.width});
        break;
      case PropKind::Rect:
        // Checked here so that the setter is handed exactly four numbers.
        if (property.numbers.size() != 4) NoRect(property);
        value.numbers.assign(property.numbers.begin(), property.numbers.end());
        break;
      case PropKind::NotifyEvent:
        if (!binder_.FindNotifyHandler(property.text, value.notify)) UnknownHandler(info, property);
        break;
      case PropKind::BeforeFightEvent:
        if (!binder_.FindBeforeFightHandler(property.text, value.beforeFight)) UnknownHandler(info, property);
        break;
      case PropKind::KeyEvent:
        if (!binder_.FindKeyHandler(property.text, value.key)) UnknownHandler(info, property);
        break;
    }
  }

  // Compiled records and records read from text both hold each text once,
  // so a picture's id is mostly told by where its characters are; the
  // description shows a few dozen pictures, each many times, and neighbours
  // mostly the same one.
  const TPicture* Picture(const PropertyRecord& property) {
    const std::string_view id = property.text;
    if (id.data() != lastPictureId_.data() || id.size() != lastPictureId_.size()) {
      // The key is the address of the id's first character, not its text. Two ids can begin at one
      // address with different lengths, so the length is kept with the entry and a mismatch
      // replaces it.
      const auto [at, added] = pictures_.try_emplace(id.data(), id.size(), nullptr);
      if (added || at->second.first != id.size()) {
        at->second = {id.size(), resources_.Picture(id)};
        if (!at->second.second) UnknownPicture(property);
      }
      lastPicture_ = at->second.second;
      lastPictureId_ = id;
    }
    return lastPicture_;
  }

  [[noreturn]] void UnknownProperty(const TComponent& object, const PropertyRecord& property) const {
    Fail(property.line, "unknown property '" + std::string(property.name) + "' for " + object.ClassName());
  }

  [[noreturn]] void UnknownPicture(const PropertyRecord& property) const {
    Fail(property.line, "unknown picture '" + std::string(property.text) + "'");
  }

  [[noreturn]] void NoRect(const PropertyRecord& property) const {
    Fail(property.line, "rect is [Left, Top, Width, Height]");
  }

  [[noreturn]] void UnknownHandler(const PropertyInfo& info, const PropertyRecord& property) const {
    Fail(property.line, "unknown handler '" + std::string(property.text) + "' for " + info.name);
  }

  // Needs current_ to point at a record. Apply therefore throws "no window" directly, as no record
  // has been chosen by then.
  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw Failure{{std::string(current_->file), line, std::string(current_->name), message}};
  }

  TForm& form_;
  std::span<const ObjectRecord> objects_;
  const Resources& resources_;
  IDescriptionBinder& binder_;
  // Runs parallel to objects_: entry i is the component made from record i, or null while it has
  // not been made.
  std::vector<TComponent*> made_;
  const ObjectRecord* current_ = nullptr;
  std::vector<std::pair<std::string_view, const ClassRegistry::Factory*>> factories_;
  std::vector<std::pair<const PropertyTable*, std::vector<Found>>> found_;
  PropValue value_;
  std::unordered_map<const char*, std::pair<std::size_t, const TPicture*>> pictures_;  // by id: size, picture
  std::string_view lastPictureId_;
  const TPicture* lastPicture_ = nullptr;
};

}  // namespace

std::optional<LoadError> ApplyDescription(TForm& form, std::span<const ObjectRecord> objects,
                                          const Resources& resources, IDescriptionBinder& binder) {
  // Other exceptions pass through to the caller. Nothing here takes back what was put on the form
  // before a failure.
  try {
    Applier applier(form, objects, resources, binder);
    applier.Apply();
  } catch (const Failure& failure) {
    return failure.error;
  }
  return std::nullopt;
}

}  // namespace vesk
